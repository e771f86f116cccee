// A blocking script in the page's head: the look chosen in the master data ("Hell" or "Dunkel") is set before
// the first frame, so a page fixed to dark never flashes light while the page's modules load. It is kept
// beside the encrypted record (appearanceSlot), as no secret.
(() => {
  try {
    const choice = localStorage.getItem("arvelo-appearance-v1");
    if (choice === "light" || choice === "dark") document.documentElement.dataset.theme = choice;
  } catch {
    // Without storage the desktop's choice stands.
  }
})();
