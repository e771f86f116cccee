// The master data view as a user works with it, in Debian's Chromium: profile and weekdays, children,
// contract periods, school years and the vacation iCal import. What the user entered must be what is stored.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { expectStatus, newUnlockedPage, screenshot, seriousAxeViolations, useServerAndBrowser } from "./harness.mjs";
import { storedStateOf } from "./nodecrypto.mjs";

const PASSWORD = "Sommerferien26";
const shared = useServerAndBrowser({ before, after });

async function unlockedAtSettings() {
  const page = await newUnlockedPage(shared, PASSWORD);
  await page.click(".nav-button[data-view=settings]");
  await page.waitForSelector("#firstName");
  return page;
}

const storedState = (page) => storedStateOf(page, PASSWORD);


// A vacation calendar for the given school years, as publishers write it.
function vacationCalendar(years, { withoutEaster = [] } = {}) {
  const events = [];
  const add = (summary, start, end) =>
    events.push(`BEGIN:VEVENT\r\nUID:${events.length}@example.org\r\nSUMMARY:${summary}\r\nDTSTART;VALUE=DATE:${start}\r\nDTEND;VALUE=DATE:${end}\r\nEND:VEVENT\r\n`);
  add("Sommerferien", `${years[0]}0710`, `${years[0]}0821`);
  for (const y of years) {
    add("Herbstferien", `${y}1013`, `${y}1025`);
    add("Weihnachtsferien", `${y}1223`, `${y + 1}0107`);
    add("Winterferien", `${y + 1}0201`, `${y + 1}0203`);
    if (!withoutEaster.includes(y)) add("Osterferien", `${y + 1}0322`, `${y + 1}0406`);
    add("Sommerferien", `${y + 1}0708`, `${y + 1}0819`);
  }
  return `BEGIN:VCALENDAR\r\nVERSION:2.0\r\n${events.join("")}END:VCALENDAR\r\n`;
}

async function chooseCalendar(page, name, text) {
  await page.setInputFiles("#importVacationIcal", { name, mimeType: "text/calendar", buffer: Buffer.from(text) });
}

test("profile, weekdays, children and contract periods are entered and stored", async () => {
  const page = await unlockedAtSettings();
  await page.fill("#firstName", "Alex");
  await page.fill("#lastName", "Beispiel");
  await page.fill("#contractHours", "27");
  await page.press("#contractHours", "Tab");
  await page.fill("#vacationDays", "-3");
  await page.press("#vacationDays", "Tab");
  assert.equal(await page.inputValue("#vacationDays"), "0");
  await page.fill("#openingBalance", "-4,5");
  await page.press("#openingBalance", "Tab");

  // Arbeitstage/Woche follows the ticked weekdays; the last one cannot be cleared.
  for (const day of [1, 3, 5]) await page.check(`#workWeekday${day}`);
  assert.equal(await page.inputValue("#workDays"), "3");
  await page.uncheck("#workWeekday1");
  await page.uncheck("#workWeekday3");
  assert.equal(await page.inputValue("#workDays"), "1");
  await page.click("#workWeekday5");
  assert.equal(await page.isChecked("#workWeekday5"), true);
  await expectStatus(page, "Mindestens ein regelmäßiger Arbeitstag muss ausgewählt sein");
  for (const day of [1, 2, 3, 4]) await page.check(`#workWeekday${day}`);
  assert.equal(await page.inputValue("#workDays"), "5");

  // A second child; the single child has no "Entfernen".
  assert.equal(await page.locator("#settingsContent li.row button:has-text('Entfernen')").count(), 0);
  await page.getByLabel("Bezeichnung / Pseudonym für Kind 1").fill("AB");
  await page.click("#addStudent");
  await page.getByLabel("Bezeichnung / Pseudonym für Kind 2").fill("CD");
  assert.equal(await page.locator("#settingsContent li.row button:has-text('Entfernen')").count(), 2);

  // Contract periods: the first starts on the first school day, the next one after the first one's end.
  await page.click("#addContractPeriod");
  const first = page.locator(".contract-row").nth(0);
  assert.equal(await first.getByLabel("Bezeichnung").inputValue(), "Vertrag 1");
  assert.equal(await first.getByLabel("gültig von").inputValue(), "13.08.2026");
  assert.equal(await first.getByLabel("Stunden/Woche").inputValue(), "27");
  assert.match(await first.locator(".row-note").textContent(), /läuft ohne Enddatum/);
  await first.getByLabel("gültig bis").fill("31.1.2027");
  await page.click("#addContractPeriod");
  const second = page.locator(".contract-row").nth(1);
  assert.equal(await second.getByLabel("Bezeichnung").inputValue(), "Vertrag 2");
  assert.equal(await second.getByLabel("gültig von").inputValue(), "01.02.2027");
  await second.getByLabel("Stunden/Woche").fill("19,5");
  // The last contract weekday cannot be cleared either.
  for (const day of ["Mo", "Di", "Mi", "Do"]) await second.getByLabel(day, { exact: true }).uncheck();
  await second.getByLabel("Fr", { exact: true }).click();
  assert.equal(await second.getByLabel("Fr", { exact: true }).isChecked(), true);
  await expectStatus(page, "Mindestens ein Arbeitstag für Sollzeit und Urlaub muss je Vertragszeitraum ausgewählt sein");
  // After an open-ended period no start can be proposed.
  await page.click("#addContractPeriod");
  assert.equal(await page.locator(".contract-row").nth(2).getByLabel("gültig von").inputValue(), "");
  await expectStatus(page, /^Neuer Vertragszeitraum angelegt: Beginn bitte festlegen/);
  // Removing asks first; Escape keeps the period, the confirming button removes it.
  await page.locator(".contract-row").nth(2).getByRole("button", { name: "Entfernen" }).click();
  await page.waitForSelector("dialog.confirm-dialog[open]");
  assert.equal(await page.textContent("dialog .confirm-question"), "Vertrag 3 wirklich entfernen?");
  await page.keyboard.press("Escape");
  assert.equal(await page.locator(".contract-row").count(), 3);
  await page.locator(".contract-row").nth(2).getByRole("button", { name: "Entfernen" }).click();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelectorAll(".contract-row").length === 2);

  assert.deepEqual(await seriousAxeViolations(page, "#settingsView"), []);
  // The keyboard walks the form in the order it reads.
  await page.focus("#firstName");
  const order = [];
  for (let i = 0; i < 13; i++) {
    order.push(await page.evaluate(() => {
      const element = document.activeElement;
      const label = element.labels?.[0];
      return (label?.querySelector("span") ?? label)?.textContent.trim() || element.getAttribute("aria-label") || element.textContent.trim();
    }));
    await page.keyboard.press("Tab");
  }
  assert.deepEqual(order, ["Vorname", "Nachname", "Standard-Vertragsstunden", "Arbeitstage/Woche", "Urlaubsanspruch/Tage",
    "Startsaldo", "Darstellung", "Mo", "Di", "Mi", "Do", "Fr", "Kind hinzufügen"]);
  await page.locator("#settingsView h2").scrollIntoViewIfNeeded();
  await screenshot(page, "settings.png");
  await page.locator("#addContractPeriod").scrollIntoViewIfNeeded();
  await screenshot(page, "settings-contracts.png");

  const state = await storedState(page);
  assert.equal(state.profile.firstName, "Alex");
  assert.equal(state.profile.lastName, "Beispiel");
  assert.equal(state.profile.contractHours, 27);
  assert.equal(state.profile.vacationDays, 0);
  assert.equal(state.profile.openingBalance, -4.5);
  assert.deepEqual(state.profile.workWeekdays, [1, 2, 3, 4, 5]);
  assert.equal(state.profile.workDays, 5);
  assert.deepEqual(state.profile.students.map((s) => s.name), ["AB", "CD"]);
  assert.deepEqual(
    state.schedulePeriods[0].children.map((child) => child.name),
    ["AB", "CD"],
    "the timetable's children follow the children",
  );
  assert.deepEqual(
    state.contractPeriods.map((p) => [p.label, p.validFrom, p.validTo, p.hoursPerWeek, p.workWeekdays]),
    [
      ["Vertrag 1", "2026-08-13", "2027-01-31", 27, [1, 2, 3, 4, 5]],
      ["Vertrag 2", "2027-02-01", "", 19.5, [5]],
    ],
  );

  // Removing the child the observations had chosen makes the first remaining child theirs.
  await page.evaluate(() => {
    const store = globalThis.arvelo.store();
    store.set(["observations", "activeStudentId"], store.current.profile.students[1].id);
  });
  await page.locator("#settingsContent li.row", { has: page.getByLabel("Bezeichnung / Pseudonym für Kind 2") })
    .getByRole("button", { name: "Entfernen" }).click();
  assert.equal(await page.textContent("dialog .confirm-question"),
    "CD wirklich entfernen? Zugehörige Stundenplanzeiten werden entfernt. Beobachtungen bleiben erhalten.");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelectorAll("#settingsContent li.row").length === 1);
  const afterRemoval = await storedState(page);
  assert.deepEqual(afterRemoval.profile.students.map((s) => s.name), ["AB"]);
  assert.equal(afterRemoval.observations.activeStudentId, afterRemoval.profile.students[0].id);
  assert.deepEqual(afterRemoval.schedulePeriods[0].children.map((child) => child.name), ["AB"]);
  await page.close();
});

test("school years and the vacation iCal import", async () => {
  const page = await unlockedAtSettings();
  const cell = (year) => page.locator(".year-cell", { hasText: `${year}/${year + 1}` });

  // The last school year stays enabled.
  await cell(2026).getByRole("checkbox").click();
  assert.equal(await cell(2026).getByRole("checkbox").isChecked(), true);
  await expectStatus(page, "Mindestens ein Schuljahr muss aktiv bleiben");

  // An enabled year without a calendar is marked and named.
  await cell(2033).getByRole("checkbox").check();
  assert.match(await cell(2033).getAttribute("class"), /missing/);
  assert.equal(await page.textContent("#schoolYearStatus"), "Hinweis: Für 2033/2034 fehlt ein Ferien-iCal.");

  // Refused imports leave the stored state as it was.
  const before = await storedState(page);
  await chooseCalendar(page, "ohne-ostern.ics", vacationCalendar([2031], { withoutEaster: [2031] }));
  await expectStatus(page, "Der Ferien-iCal ist unvollständig und wurde nicht übernommen. Fehlend: Osterferien.");
  await page.evaluate(() => {
    const big = new File([new Uint8Array(10 * 1024 * 1024 + 1)], "riesig.ics", { type: "text/calendar" });
    const transfer = new DataTransfer();
    transfer.items.add(big);
    const input = document.getElementById("importVacationIcal");
    input.files = transfer.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  });
  await expectStatus(
    page,
    "Die ausgewählte Kalenderdatei ist ungewöhnlich groß und wird aus Sicherheitsgründen nicht importiert. Maximalgröße: 10 MB.",
  );
  assert.deepEqual(await storedState(page), before);

  // A complete file for 2031/2032 enables the year and shows its days.
  await chooseCalendar(page, "ferien-2031.ics", vacationCalendar([2031]));
  await expectStatus(page, "Ferien-iCal importiert: 2031/2032. 6 Termine als Ferien übernommen, 0 unterrichtsfreie Tage gewählt, 0 Termine übersprungen.");
  assert.equal(await cell(2031).getByRole("checkbox").isChecked(), true);
  const days = await cell(2031).locator(".year-status").textContent();
  assert.match(days, /^iCal: \d+ Tage$/);
  assert.equal(await page.locator("#schoolYear option[value='2031']").count(), 1);
  const imported = await storedState(page);
  assert.equal(imported.vacationCalendarImports["2031"].fileName, "ferien-2031.ics");
  assert.equal(imported.vacationCalendarImports["2031"].complete, true);
  assert.equal(`iCal: ${imported.vacationCalendarImports["2031"].dates.length} Tage`, days);
  assert.ok(imported.enabledSchoolYears.includes(2031));
  await screenshot(page, "settings-years.png");

  // The same calendar again asks nothing; a different one asks before it replaces, and No keeps the old one.
  await chooseCalendar(page, "ferien-2031.ics", vacationCalendar([2031]));
  await expectStatus(page, "Ferien-iCal importiert: 2031/2032. 6 Termine als Ferien übernommen, 0 unterrichtsfreie Tage gewählt, 0 Termine übersprungen.");
  assert.equal(await page.locator("dialog.confirm-dialog").count(), 0);
  await chooseCalendar(page, "ferien-neu.ics", vacationCalendar([2031]).replace("DTEND;VALUE=DATE:20311025", "DTEND;VALUE=DATE:20311026"));
  await page.waitForSelector("dialog.confirm-dialog[open]");
  assert.equal(
    await page.textContent("dialog .confirm-question"),
    "Für 2031/2032 ist bereits ein Ferien-iCal gespeichert. Vorhandenen Import durch ferien-neu.ics ersetzen?",
  );
  await page.keyboard.press("Escape");
  await expectStatus(page, "Ferien-iCal importiert: 2031/2032. 6 Termine als Ferien übernommen, 0 unterrichtsfreie Tage gewählt, 0 Termine übersprungen.");
  assert.equal((await storedState(page)).vacationCalendarImports["2031"].fileName, "ferien-2031.ics");

  // "iCal löschen" asks, then removes the import; the year stays enabled and is marked.
  await cell(2031).getByRole("button", { name: "iCal löschen" }).click();
  assert.equal(await page.textContent("dialog .confirm-question"), "Importierten Ferien-iCal für 2031/2032 löschen?");
  await page.click("dialog .confirm-ok");
  await expectStatus(page, "iCal gelöscht: 2031/2032");
  assert.equal(await cell(2031).locator(".year-status").textContent(), "kein Kalender");
  const deleted = await storedState(page);
  assert.equal(deleted.vacationCalendarImports["2031"], undefined);
  assert.ok(deleted.enabledSchoolYears.includes(2031));

  // Unticking the current school year moves to the first remaining one, at its August.
  await cell(2026).getByRole("checkbox").uncheck();
  await page.waitForFunction(() => document.getElementById("schoolYear").value === "2031");
  assert.equal(await page.inputValue("#monthSelect"), "august");
  assert.equal((await storedState(page)).schoolYearStart, 2031);
  await page.close();
});

// 2030/2031 as the state publishes it: one all-day event per vacation or free day, long ids folded.
function publishedCalendar2030() {
  const events = [];
  const add = (summary, start, end) =>
    events.push(`BEGIN:VEVENT\r\nDTSTAMP:20290101T120000Z\r\nUID:ferien-niedersachsen-${events.length + 1}-2030-2031-abcdefghijklmnopqrstuvwxyz\r\n 0123456789@schulferien.example.org\r\nSUMMARY:${summary}\r\nDTSTART;VALUE=DATE:${start}\r\nDTEND;VALUE=DATE:${end}\r\nTRANSP:TRANSPARENT\r\nEND:VEVENT\r\n`);
  add("Sommerferien 2030 Niedersachsen", "20300711", "20300822");
  add("Herbstferien 2030 Niedersachsen", "20301014", "20301026");
  add("Tage nach dem 3. Oktober 2030 Niedersachsen", "20301004", "20301006");
  add("Weihnachtsferien 2030 Niedersachsen", "20301223", "20310105");
  add("Winterferien 2031 Niedersachsen", "20310203", "20310205");
  add("Osterferien 2031 Niedersachsen", "20310407", "20310419");
  add("Tag nach Himmelfahrt 2031 Niedersachsen", "20310523", "20310524");
  add("Sommerferien 2031 Niedersachsen", "20310717", "20310828");
  return `BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Schulferien//DE\r\n${events.join("")}END:VCALENDAR\r\n`;
}

test("free days a published calendar names without a vacation word are offered and taken as school-free", async () => {
  const page = await unlockedAtSettings();
  await chooseCalendar(page, "ferien_niedersachsen_2030.ics", publishedCalendar2030());
  const dialog = page.locator("dialog.checklist-dialog[open]");
  await dialog.waitFor();
  assert.equal(await dialog.locator(".dialog-title").textContent(), "Weitere unterrichtsfreie Tage?");
  const boxes = dialog.getByRole("checkbox");
  assert.deepEqual(await dialog.locator(".checklist li").allTextContents().then((items) => items.map((item) => item.replace(/\s+/g, " ").trim())), [
    "Fr 04.10.2030 – Sa 05.10.2030 · Tage nach dem 3. Oktober 2030 Niedersachsen Schultag in 2030/2031: Fr 04.10.2030",
    "Fr 23.05.2031 · Tag nach Himmelfahrt 2031 Niedersachsen Schultag in 2030/2031: Fr 23.05.2031",
  ]);
  assert.deepEqual([await boxes.nth(0).isChecked(), await boxes.nth(1).isChecked()], [false, false]);
  assert.deepEqual(await seriousAxeViolations(page), []);
  // With the keyboard: the focus starts on the first box; the second is ticked, then the choice confirmed.
  assert.equal(await boxes.nth(0).evaluate((box) => box === document.activeElement), true);
  await page.keyboard.press("Tab");
  await page.keyboard.press("Space");
  await screenshot(page, "settings-ical-school-free-choice.png");
  await page.keyboard.press("Tab");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement.textContent), "Ausgewählte Tage als unterrichtsfrei übernehmen");
  await page.keyboard.press("Enter");
  await expectStatus(page, "Ferien-iCal importiert: 2030/2031. 6 Termine als Ferien übernommen, 1 unterrichtsfreier Tag gewählt, 2 Termine übersprungen.");

  const stored = (await storedState(page)).vacationCalendarImports["2030"];
  assert.equal(stored.complete, true);
  assert.deepEqual(stored.schoolFreeDays, ["2031-05-23"]);
  assert.ok(!stored.dates.includes("2031-05-23"));
  assert.match(await page.locator(".year-cell", { hasText: "2030/2031" }).locator(".year-status").textContent(), /^iCal: \d+ Tage \+ 1 unterrichtsfrei$/);
  await page.locator(".year-cell", { hasText: "2030/2031" }).scrollIntoViewIfNeeded();
  await screenshot(page, "settings-ical-school-free-years.png");

  // The month view of 2030/2031: the chosen Friday is free, the Friday after 3 October a school day.
  await page.selectOption("#schoolYear", "2030");
  await page.click(".nav-button[data-view=month]");
  const day = (date) => page.locator(`[data-day="${date}"] tr, td[data-day="${date}"]`).first();
  await page.selectOption("#monthSelect", "mai");
  await day("2031-05-23").waitFor();
  assert.match(await day("2031-05-23").getAttribute("class"), /\bday-vacation\b/);
  assert.doesNotMatch(await day("2031-05-22").getAttribute("class"), /\bday-vacation\b/);
  await page.selectOption("#monthSelect", "oktober");
  await day("2030-10-04").waitFor();
  assert.doesNotMatch(await day("2030-10-04").getAttribute("class"), /\bday-vacation\b/);
  assert.match(await day("2030-10-14").getAttribute("class"), /\bday-vacation\b/);

  // The same file again offers the earlier choice ticked; calling the import off changes nothing.
  await page.click(".nav-button[data-view=settings]");
  const before = await storedState(page);
  await chooseCalendar(page, "ferien_niedersachsen_2030.ics", publishedCalendar2030());
  await dialog.waitFor();
  assert.deepEqual([await boxes.nth(0).isChecked(), await boxes.nth(1).isChecked()], [false, true]);
  await page.keyboard.press("Escape");
  await expectStatus(page, "Ferien-iCal nicht übernommen: Import abgebrochen.");
  assert.deepEqual(await storedState(page), before);
  await page.close();
});

test("calendar files that cannot be taken say why and change nothing; a UTF-16 file is read", async () => {
  const page = await unlockedAtSettings();
  const event = (summary, start, end, extra = "") =>
    `BEGIN:VEVENT\r\nSUMMARY:${summary}\r\nDTSTART;VALUE=DATE:${start}\r\nDTEND;VALUE=DATE:${end}\r\n${extra}END:VEVENT\r\n`;
  const calendar = (events) => `BEGIN:VCALENDAR\r\nVERSION:2.0\r\n${events.join("")}END:VCALENDAR\r\n`;
  const refusals = [
    ["wiederkehrend.ics", calendar([event("Herbstferien", "20311013", "20311025", "RRULE:FREQ=YEARLY\r\n")]),
      "Der Ferien-iCal enthält wiederkehrende Termine (RRULE); diese werden nicht unterstützt. Bitte eine Datei mit einzelnen Terminen verwenden."],
    ["viele.ics", calendar(Array.from({ length: 40000 }, () => event("Ferien", "20260801", "20420101"))),
      "Der Ferien-iCal enthält mehr als 5000 Termine und wird nicht importiert."],
    ["lang.ics", calendar([event("Ferien", "20300101", "20420101")]),
      /^Der Ferien-iCal enthält einen Ferientermin über mehr als 120 Tage \(Ferien, 1\.1\.2030 bis 31\.12\.2041\) und wird nicht importiert\.$/],
  ];
  const before = await storedState(page);
  for (const [name, text, message] of refusals) {
    await chooseCalendar(page, name, text);
    await expectStatus(page, message);
    assert.deepEqual(await storedState(page), before, name);
  }
  // Some calendar programs write UTF-16 with a byte-order mark.
  await page.setInputFiles("#importVacationIcal", {
    name: "ferien-utf16.ics", mimeType: "text/calendar", buffer: Buffer.from(`\ufeff${vacationCalendar([2032])}`, "utf16le"),
  });
  await expectStatus(page, "Ferien-iCal importiert: 2032/2033. 6 Termine als Ferien übernommen, 0 unterrichtsfreie Tage gewählt, 0 Termine übersprungen.");
  assert.equal((await storedState(page)).vacationCalendarImports["2032"].complete, true);
});
