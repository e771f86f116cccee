// The names the printouts propose for their files: what a sheet is, its period and its person, and nothing a
// file system or a save dialog would refuse or read as a path.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");
const { documentFileName, workbookFileName } = await import(pathToFileURL(join(build, "js/app/ui/file-names.js")).href);

test("a printout's file name joins its parts and keeps only what is safe in a file name", () => {
  const cases = [
    [["Monatsnachweis", "2026-09", "Berg"], "Monatsnachweis_2026-09_Berg.pdf"],
    [["Jahresauswertung", "2026-2027", "Müller-Lüdenscheidt"], "Jahresauswertung_2026-2027_Müller-Lüdenscheidt.pdf"],
    [["Stundenplan", "2026-2027", ""], "Stundenplan_2026-2027.pdf"],
    [["Stundenplan", "2026-2027", "  van der Berg "], "Stundenplan_2026-2027_van-der-Berg.pdf"],
    [["Verlaufsdokumentation", "2026-2027", "K/1: \"Tom\"?"], "Verlaufsdokumentation_2026-2027_K-1-Tom.pdf"],
    [["Urlaub-BV", "2026-2027", "../../etc"], "Urlaub-BV_2026-2027_etc.pdf"],
    [["Monatsnachweis", "2026-09", "a\u0000b\\c|d<e>f*"], "Monatsnachweis_2026-09_a-b-c-d-e-f.pdf"],
    [["Mitarbeiter-Reflexion", "2026-12-18"], "Mitarbeiter-Reflexion_2026-12-18.pdf"],
    [["", "..."], "Arvelo.pdf"],
  ];
  for (const [parts, expected] of cases) assert.equal(documentFileName(...parts), expected, JSON.stringify(parts));
  // Direction marks and C1 controls would let a name show otherwise than it is stored.
  assert.equal(documentFileName("Stundenplan", "2026-2027", "Berg\u202egfp.exe\u0085"), "Stundenplan_2026-2027_Berg-gfp.exe.pdf");
  // A name in another script stays within what a file system takes, counted in bytes.
  const wide = documentFileName("Monatsnachweis", "2026-09", "漢".repeat(60), "字".repeat(60));
  assert.ok(new TextEncoder().encode(wide).length <= 200, wide);
  assert.match(wide, /^Monatsnachweis_2026-09_漢+(_字*)?\.pdf$/);
  // A long name is cut per part, so the kind of sheet and its period always stay in the name.
  const long = documentFileName("Monatsnachweis", "2026-09", "x".repeat(300));
  assert.equal(long, `Monatsnachweis_2026-09_${"x".repeat(60)}.pdf`);
});

test("a spreadsheet is named as the printout of the same document, with its own extension", () => {
  assert.equal(workbookFileName("Monatsnachweis", "2026-09", "Berg"), "Monatsnachweis_2026-09_Berg.xlsx");
  assert.equal(workbookFileName("Jahresauswertung", "2026-2027", "../Berg"), "Jahresauswertung_2026-2027_Berg.xlsx");
  assert.equal(workbookFileName("Monatsnachweis", "2026-09", "x".repeat(300)), `Monatsnachweis_2026-09_${"x".repeat(60)}.xlsx`);
});
