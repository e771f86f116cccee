// Element lookup for the fixed ids of the page skeleton.

export function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const element = document.getElementById(id);
  if (!element) throw new Error(`Element #${id} fehlt auf der Seite`);
  return element as T;
}
