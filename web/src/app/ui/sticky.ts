// Sticky parts stack under one another: each one's offset is the height of what sticks above it, measured
// whenever it changes (a message that wraps makes the toolbar taller, narrow windows wrap the figures).

const tracked = new WeakSet<Element>();
let observer: ResizeObserver | null = null;
const variables = new WeakMap<Element, string>();

export function trackHeight(element: Element, variable: string): void {
  if (tracked.has(element)) return;
  tracked.add(element);
  variables.set(element, variable);
  observer ??= new ResizeObserver((records) => {
    for (const record of records) {
      const name = variables.get(record.target);
      const height = (record.target as HTMLElement).offsetHeight;
      if (name) document.documentElement.style.setProperty(name, `${height}px`);
    }
  });
  observer.observe(element);
}
