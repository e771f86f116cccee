// Stored records the end-to-end tests start from: 2026/2027, a child's timetable of 08:00-13:00 on every
// school day, 27 hours a week from August, 30 days of vacation.

const week = (from, to) => Object.fromEntries(["Mo", "Di", "Mi", "Do", "Fr"].map((day) => [day, { from, to, pauseMinutes: 0 }]));

export function record({ contracts, entries = {}, profile = {} } = {}) {
  return {
    schoolYearStart: 2026,
    enabledSchoolYears: [2026],
    profile: {
      firstName: "Anna",
      lastName: "Berg",
      students: [{ id: "s1", name: "AB" }],
      workWeekdays: [1, 2, 3, 4, 5],
      vacationDays: 30,
      ...profile,
    },
    contractPeriods: contracts ?? [{ validFrom: "2026-08-01", validTo: "", hoursPerWeek: 27, workWeekdays: [1, 2, 3, 4, 5] }],
    schedulePeriods: [
      {
        id: "p1",
        label: "Stundenplan 1",
        validFrom: "2026-08-01",
        validTo: "2027-08-31",
        children: [{ id: "k1", name: "AB", studentId: "s1", evenWeek: week("08:00", "13:00"), oddWeek: week("08:00", "13:00") }],
      },
    ],
    entries,
  };
}

let nextId = 1;
export function entry(date, assignment, from = "", to = "") {
  const id = `00000000-0000-4000-8000-${String(nextId++).padStart(12, "0")}`;
  return { id, date, assignment, from, to, pauseMinutes: "", activity: "", note: "" };
}

// A few days of October: school assistance, a sick day, an afternoon of training, a vacation day.
export function octoberSample() {
  return [
    entry("2026-10-01", "Schulassistenz", "08:00", "13:00"),
    entry("2026-10-02", "Krank"),
    entry("2026-10-06", "Fortbildung", "14:00", "16:30"),
    entry("2026-10-12", "Urlaub"),
  ];
}

// A "Schulassistenz" row as the timetable proposes it: bound to the plan, with the timetable's note.
export function planned(date, from = "08:00", to = "13:00") {
  return { ...entry(date, "Schulassistenz", from, to), pauseMinutes: 0, scheduleDerived: true, scheduleHours: 5, note: "Automatisch aus Stundenplan" };
}
