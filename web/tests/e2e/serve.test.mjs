// The serve mode over plain HTTP: the same asset table and headers as the window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { startServe } from "./harness.mjs";

const POLICY =
  "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; " +
  "form-action 'self'; script-src 'self' 'wasm-unsafe-eval'";

test("serves the page on loopback with the policy", async (t) => {
  const server = await startServe();
  t.after(() => server.stop());
  assert.match(server.address, /^http:\/\/127\.0\.0\.1:\d+\/$/);

  const plain = await fetch(new URL("/index.html", server.address));
  const versioned = await fetch(new URL("/index.html?v=0.1.29", server.address));
  assert.equal(plain.status, 200);
  assert.equal(versioned.status, 200);
  assert.equal(plain.headers.get("content-security-policy"), POLICY);
  assert.equal(versioned.headers.get("content-security-policy"), POLICY);
  assert.deepEqual(Buffer.from(await versioned.arrayBuffer()), Buffer.from(await plain.arrayBuffer()));

  const types = [
    ["/js/main.js?v=0.1.29", "text/javascript; charset=utf-8"],
    ["/styles.css?v=0.1.29", "text/css; charset=utf-8"],
    ["/engine.wasm", "application/wasm"],
    ["/", "text/html; charset=utf-8"],
  ];
  for (const [path, type] of types) {
    const response = await fetch(new URL(path, server.address));
    assert.equal(response.status, 200, path);
    assert.equal(response.headers.get("content-type"), type, path);
  }

  const missing = await fetch(new URL("/nope.js", server.address));
  assert.equal(missing.status, 404);
  assert.equal(missing.headers.get("content-security-policy"), POLICY);
});

for (const signal of ["SIGINT", "SIGTERM"]) {
  test(`stops cleanly on ${signal}`, async () => {
    const server = await startServe();
    const { code } = await server.stop(signal);
    assert.equal(code, 0);
  });
}
