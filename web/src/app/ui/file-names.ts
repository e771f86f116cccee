// The names the printouts propose for their files. Free of the page, so it can be checked on its own.

// Characters that some file system or the save dialog would refuse or read as a path become a hyphen.
function fileNamePart(text: string): string {
  return text
    .normalize("NFC")
    .replace(/[\\/:*?"<>|\u0000-\u001f\u007f]/g, "-")
    .replace(/\s+/g, "-")
    .replace(/-{2,}/g, "-")
    .replace(/^[-.]+|[-.]+$/g, "")
    .slice(0, 60);
}

// "Monatsnachweis_2026-09_Berg.pdf": the parts that are not empty, joined by underscores.
export function documentFileName(...parts: string[]): string {
  const kept = parts.map(fileNamePart).filter((part) => part !== "");
  return `${kept.length > 0 ? kept.join("_") : "Arvelo"}.pdf`;
}
