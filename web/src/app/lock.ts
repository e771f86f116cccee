// The lock overlay. Until a password can be set, it only shows the start state.

import { byId } from "./dom.js";

const STORAGE_AUTH_KEY = "stundenwacht-auth-v1";

function hasAuthRecord(): boolean {
  try {
    const text = localStorage.getItem(STORAGE_AUTH_KEY);
    if (text === null) return false;
    JSON.parse(text);
    return true;
  } catch {
    return false;
  }
}

export function prepareLockOverlay(): void {
  const setup = !hasAuthRecord();
  byId("authIntro").textContent = setup ? "Beim ersten Start Passwort festlegen" : "Willkommen zurück";
  byId("authSubmit").textContent = setup ? "Passwort festlegen" : "Entsperren";
  byId("authConfirmLabel").hidden = !setup;
  byId("authRecoveryNoticeMore").textContent = setup
    ? "Lege jetzt das Passwort fest. Wiederherstellungsschlüssel und Sicherheitsfragen können anschließend unter Stammdaten > Sicherheit und Wiederherstellung eingerichtet werden. Ohne Passwort oder Wiederherstellung sind die Daten endgültig verloren."
    : "Wiederherstellungsschlüssel und Sicherheitsfragen können nach dem Entsperren unter Stammdaten > Sicherheit und Wiederherstellung eingerichtet oder geändert werden. Wenn Passwort und eingerichtete Wiederherstellung verloren gehen, sind die verschlüsselten Daten endgültig verloren.";
  byId("authStatus").textContent = "";
  byId("authForm").addEventListener("submit", (event) => event.preventDefault());
}

export function showEngineFailure(error: unknown): void {
  const reason = error instanceof Error ? error.message : String(error);
  byId("authStatus").textContent =
    `Die Rechenkomponente von Arvelo konnte nicht geladen werden. Bitte die Anwendung neu starten. (${reason})`;
  (byId("authSubmit") as HTMLButtonElement).disabled = true;
  document.documentElement.dataset.engine = "failed";
}
