// What the shared fields read from what German users type: numbers, dates and times, each as a table of
// typed texts and what they must become (null: refused).
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

const build = process.env.ARVELO_WEB_BUILD;
assert.ok(build, "ARVELO_WEB_BUILD must name the built page folder");
const german = await import(pathToFileURL(join(build, "js/app/ui/german.js")).href);

function check(read, cases) {
  for (const [typed, expected] of cases) assert.deepEqual(read(typed), expected, `${JSON.stringify(typed)}`);
}

test("numbers take a decimal comma or point and nothing that could be a thousands separator", () => {
  check(german.readGermanNumber, [
    ["19,5", 19.5], ["19.5", 19.5], ["19,50", 19.5], [" 19,5 ", 19.5], ["27", 27], ["0", 0], [",5", 0.5],
    ["19,", 19], ["-4,5", -4.5], ["\u22124,5", -4.5], ["+3", 3], ["0.125", 0.125], ["1,000", 1],
    ["1.000", null], ["1.000,5", null], ["1 000", null], ["19,5 h", null], ["abc", null], ["", null], ["-", null],
    [",", null], ["1e3", null], ["19,5,5", null], ["Infinity", null],
  ]);
});

test("numbers are shown the way the program writes them", () => {
  check(german.formatGermanNumber, [[19.5, "19,5"], [-4.5, "-4,5"], [27, "27"], [0, "0"], ["", ""], ["19.5", "19,5"],
    [undefined, ""], [Number.NaN, ""], ["abc", "abc"]]);
});

test("a number field refuses what it cannot read and what breaks its limit, and says which", () => {
  const limit = { value: 60, message: "Bitte höchstens 60 Stunden pro Woche eingeben." };
  const rules = { empty: 0, max: limit };
  check((text) => german.readNumberText(text, rules), [
    ["19,5", { ok: true, value: 19.5 }],
    ["60", { ok: true, value: 60 }],
    ["", { ok: true, value: 0 }],
    ["-3", { ok: true, value: -3 }],
    ["60,01", { ok: false, message: limit.message }],
    ["195", { ok: false, message: limit.message }],
    ["19 5", { ok: false, message: "Bitte eine Zahl wie 19,5 eingeben." }],
  ]);
  assert.deepEqual(german.readNumberText("", {}), { ok: false, message: "Bitte eine Zahl wie 19,5 eingeben." });
  assert.deepEqual(german.readNumberText("x", { example: "10" }), { ok: false, message: "Bitte eine Zahl wie 10 eingeben." });
});

test("dates are typed day.month.year or as ISO dates and must exist", () => {
  check(german.readGermanDate, [
    ["1.9.2026", "2026-09-01"], ["01.09.2026", "2026-09-01"], ["1.9.26", "2026-09-01"], ["2026-09-01", "2026-09-01"],
    [" 13.08.2026 ", "2026-08-13"], ["29.2.2028", "2028-02-29"], ["", ""],
    ["29.2.2027", null], ["31.4.2027", null], ["1.13.2026", null], ["0.9.2026", null], ["1.9.", null], ["1.9.026", null],
    ["09/01/2026", null], ["2026-9-1", null], ["2026-02-30", null], ["morgen", null],
  ]);
  check(german.formatGermanDate, [["2026-09-01", "01.09.2026"], ["", ""], [undefined, ""], ["kaputt", "kaputt"]]);
  assert.deepEqual(german.readDateText("1.9.26"), { ok: true, value: "2026-09-01" });
  assert.deepEqual(german.readDateText("31.9.2026"), { ok: false, message: "Bitte ein Datum wie 01.09.2026 eingeben." });
});

test("times take the hour alone, a point or no separator, and two-digit minutes", () => {
  check(german.readTimeOfDay, [
    ["8", "08:00"], ["08", "08:00"], ["13.40", "13:40"], ["13:40", "13:40"], ["1340", "13:40"], ["830", "08:30"],
    ["0730", "07:30"], ["7:30", "07:30"], [" 14.30 ", "14:30"], ["0", "00:00"], ["23:59", "23:59"], ["", ""],
    ["8:5", null], ["8.5", null], ["24", null], ["12:60", null], ["2400", null], ["8 Uhr", null], ["10:40 AM", null],
    ["13,40", null], ["12345", null],
  ]);
});
