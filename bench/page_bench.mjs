// Times the page's start in Debian's Chromium against arvelo --serve: load until the core is ready.
import { performance } from "node:perf_hooks";

process.env.ARVELO_BIN = process.argv[2] ?? process.env.ARVELO_BIN ?? "build/arvelo";
const { startServe, launchBrowser } = await import("../web/tests/e2e/harness.mjs");

const server = await startServe();
const browser = await launchBrowser();
try {
  const rounds = 10;
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const page = await browser.context.newPage();
    const start = performance.now();
    await page.goto(new URL("/index.html", server.address).href);
    await page.waitForFunction(() => document.documentElement.dataset.engine === "ready");
    times.push(performance.now() - start);
    await page.close();
  }
  times.sort((a, b) => a - b);
  console.log(`page start (load to core ready): median ${times[rounds >> 1].toFixed(1)} ms, ` +
    `min ${times[0].toFixed(1)} ms, max ${times[rounds - 1].toFixed(1)} ms over ${rounds} loads`);
} finally {
  await browser.close();
  await server.stop();
}
