// A button that opens a short list of choices (menu button pattern): Enter, Space or Arrow down open it
// with the focus on the first choice, the arrow keys move, Escape closes and returns the focus to the
// button, a click outside closes it. One menu is open at a time; its items are drawn only while open.

import { html, nothing, type TemplateResult } from "../../vendor/lit-html/lit-html.js";

export interface MenuOptions {
  id: string;
  label: string;
  items: readonly string[];
  disabled?: boolean;
  choose(item: string): void;
  // Draws the menu's surroundings again after it opened or closed.
  redraw(): void;
}

let openId: string | null = null;
let redrawOpen: (() => void) | null = null;

function menuRoot(id: string): HTMLElement | null {
  return document.querySelector<HTMLElement>(`[data-menu="${CSS.escape(id)}"]`);
}

function items(id: string): HTMLButtonElement[] {
  return [...(menuRoot(id)?.querySelectorAll<HTMLButtonElement>("[role=menuitem]") ?? [])];
}

export function closeMenu(returnFocus = false): void {
  if (openId === null) return;
  const id = openId;
  const redraw = redrawOpen;
  openId = null;
  redrawOpen = null;
  redraw?.();
  if (returnFocus) menuRoot(id)?.querySelector<HTMLButtonElement>(".menu-button")?.focus();
}

function open(options: MenuOptions, focus: "first" | "last"): void {
  if (openId !== null && openId !== options.id) closeMenu();
  openId = options.id;
  redrawOpen = options.redraw;
  options.redraw();
  const list = items(options.id);
  (focus === "first" ? list[0] : list[list.length - 1])?.focus();
}

document.addEventListener("pointerdown", (event) => {
  if (openId === null) return;
  const root = menuRoot(openId);
  if (root && event.target instanceof Node && root.contains(event.target)) return;
  closeMenu();
});

function onButtonKey(event: KeyboardEvent, options: MenuOptions): void {
  if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    event.preventDefault();
    open(options, event.key === "ArrowDown" ? "first" : "last");
  }
}

function onListKey(event: KeyboardEvent, options: MenuOptions): void {
  const list = items(options.id);
  const index = list.indexOf(document.activeElement as HTMLButtonElement);
  const move = (to: number) => list[(to + list.length) % list.length]?.focus();
  switch (event.key) {
    case "Escape":
      event.preventDefault();
      event.stopPropagation();
      closeMenu(true);
      break;
    case "ArrowDown":
      event.preventDefault();
      move(index + 1);
      break;
    case "ArrowUp":
      event.preventDefault();
      move(index - 1);
      break;
    case "Home":
      event.preventDefault();
      move(0);
      break;
    case "End":
      event.preventDefault();
      move(list.length - 1);
      break;
    case "Tab":
      closeMenu();
      break;
  }
}

export function menuButton(options: MenuOptions): TemplateResult {
  const isOpen = openId === options.id;
  const listId = `${options.id}-list`;
  return html`<div class="menu" data-menu=${options.id}>
    <button
      type="button"
      class="menu-button quick-add"
      aria-haspopup="menu"
      aria-expanded=${isOpen ? "true" : "false"}
      aria-controls=${isOpen ? listId : nothing}
      ?disabled=${options.disabled === true}
      @click=${() => (isOpen ? closeMenu(true) : open(options, "first"))}
      @keydown=${(event: KeyboardEvent) => onButtonKey(event, options)}
    >${options.label}</button>
    ${isOpen
      ? html`<div class="menu-list" role="menu" id=${listId} aria-label=${options.label}
          @keydown=${(event: KeyboardEvent) => onListKey(event, options)}>
          ${options.items.map(
            (item) => html`<button type="button" role="menuitem" tabindex="-1" @click=${() => {
              closeMenu();
              options.choose(item);
            }}>${item}</button>`,
          )}
        </div>`
      : nothing}
  </div>`;
}
