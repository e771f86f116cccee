// The names the printouts propose for their files. Free of the page, so it can be checked on its own.

// Characters that some file system or the save dialog would refuse or read as a path become a hyphen.
function fileNamePart(text: string): string {
  return text
    .normalize("NFC")
    .replace(/[\\/:*?"<>|\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, "-")
    .replace(/\s+/g, "-")
    .replace(/-{2,}/g, "-")
    .replace(/^[-.]+|[-.]+$/g, "")
    .slice(0, 60);
}

// "Monatsnachweis_2026-09_Berg.pdf": the parts that are not empty, joined by underscores.
export function documentFileName(...parts: string[]): string {
  return `${fileNameStem(parts)}.pdf`;
}

// The same name for the spreadsheet of the same document: "Monatsnachweis_2026-09_Berg.xlsx".
export function workbookFileName(...parts: string[]): string {
  return `${fileNameStem(parts)}.xlsx`;
}

function fileNameStem(parts: string[]): string {
  const kept = parts.map(fileNamePart).filter((part) => part !== "");
  // File systems count bytes: a name in another script is cut at the end, by whole characters.
  const characters = [...(kept.length > 0 ? kept.join("_") : "Arvelo")];
  while (new TextEncoder().encode(characters.join("")).length > MAX_NAME_BYTES) characters.pop();
  return characters.join("").replace(/[-._]+$/, "");
}

const MAX_NAME_BYTES = 190;
