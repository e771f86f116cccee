// The serve mode over plain HTTP: the same asset table and headers as the window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { connect } from "node:net";
import { brotliDecompressSync } from "node:zlib";
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";
import { ARVELO_BIN, startServe } from "./harness.mjs";

// One request over a raw socket; answers the status line, the header lines and the body. Gives up after
// `timeout` ms without an answer.
function rawRequest(address, text, timeout = 30000) {
  const { hostname, port } = new URL(address);
  return new Promise((resolve, reject) => {
    const socket = connect(Number(port), hostname, () => socket.write(text));
    socket.setTimeout(timeout, () => socket.destroy(new Error(`no answer within ${timeout} ms`)));
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("error", reject);
    socket.on("end", () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf("\r\n\r\n");
      const [status, ...headers] = all.subarray(0, split).toString("latin1").split("\r\n");
      const body = all.subarray(split + 4);
      resolve({ status, headers, body, bodyLength: body.length });
    });
  });
}

const POLICY =
  "default-src 'self'; img-src 'self' data: blob:; object-src 'none'; frame-src 'none'; base-uri 'none'; " +
  "form-action 'self'; script-src 'self' 'wasm-unsafe-eval'; frame-ancestors 'none'";

test("serves the page on loopback with the policy", async (t) => {
  const server = await startServe();
  t.after(() => server.stop());
  assert.match(server.address, /^http:\/\/127\.0\.0\.1:\d+\/$/);

  const plain = await fetch(new URL("/index.html", server.address));
  const versioned = await fetch(new URL("/index.html?v=1.2.3", server.address));
  assert.equal(plain.status, 200);
  assert.equal(versioned.status, 200);
  assert.equal(plain.headers.get("content-security-policy"), POLICY);
  assert.equal(versioned.headers.get("content-security-policy"), POLICY);
  assert.equal(plain.headers.get("referrer-policy"), "no-referrer");
  assert.deepEqual(Buffer.from(await versioned.arrayBuffer()), Buffer.from(await plain.arrayBuffer()));

  const types = [
    ["/js/main.js?v=1.2.3", "text/javascript; charset=utf-8"],
    ["/styles.css?v=1.2.3", "text/css; charset=utf-8"],
    ["/engine.wasm", "application/wasm"],
    ["/", "text/html; charset=utf-8"],
    // Browsers ask for it on every load.
    ["/favicon.ico", "image/x-icon"],
  ];
  for (const [path, type] of types) {
    const response = await fetch(new URL(path, server.address));
    assert.equal(response.status, 200, path);
    assert.equal(response.headers.get("content-type"), type, path);
  }

  const missing = await fetch(new URL("/nope.js", server.address));
  assert.equal(missing.status, 404);
  assert.equal(missing.headers.get("content-security-policy"), POLICY);
  assert.equal(missing.headers.get("referrer-policy"), "no-referrer");
});

for (const signal of ["SIGINT", "SIGTERM"]) {
  test(`stops cleanly on ${signal}`, async () => {
    const server = await startServe();
    const { code } = await server.stop(signal);
    assert.equal(code, 0);
  });
}

test("serve mode answers only its own address, whole files only, and errors with its headers", async (t) => {
  const server = await startServe();
  t.after(() => server.stop());
  const { host } = new URL(server.address);
  const file = await fetch(new URL("/styles.css", server.address));
  const size = (await file.arrayBuffer()).byteLength;

  // 800 ranges of the whole file in one request: the file once, not 800 copies of it.
  const ranges = Array.from({ length: 800 }, () => "0-").join(",");
  const ranged = await rawRequest(server.address, `GET /styles.css HTTP/1.1\r\nHost: ${host}\r\nRange: bytes=${ranges}\r\nConnection: close\r\n\r\n`);
  assert.match(ranged.status, / 200 /);
  assert.equal(ranged.bodyLength, size);

  // HEAD of a missing file: one length, and the policy like every answer.
  const head = await rawRequest(server.address, `HEAD /nope.js HTTP/1.1\r\nHost: ${host}\r\nConnection: close\r\n\r\n`);
  assert.match(head.status, / 404 /);
  assert.equal(head.headers.filter((line) => /^content-length:/i.test(line)).length, 1);
  assert.ok(head.headers.includes(`Content-Security-Policy: ${POLICY}`), head.headers.join(" | "));
  assert.equal(head.bodyLength, 0);

  // Another name for the loopback address (DNS rebinding) is refused.
  const foreign = await rawRequest(server.address, `GET /index.html HTTP/1.1\r\nHost: example.org:${new URL(server.address).port}\r\nConnection: close\r\n\r\n`);
  assert.match(foreign.status, / 421 /);
  assert.ok(foreign.headers.includes(`Content-Security-Policy: ${POLICY}`));
  assert.ok(foreign.headers.includes("Referrer-Policy: no-referrer"), foreign.headers.join(" | "));
});

test("files go out brotli-packed to clients that accept it, and as they are to others", async (t) => {
  const server = await startServe();
  t.after(() => server.stop());
  const { host } = new URL(server.address);
  const get = (path, accept, method = "GET") =>
    rawRequest(server.address, `${method} ${path} HTTP/1.1\r\nHost: ${host}\r\nAccept-Encoding: ${accept}\r\nConnection: close\r\n\r\n`);
  const header = (answer, name) =>
    answer.headers.find((line) => line.toLowerCase().startsWith(`${name.toLowerCase()}:`))?.replace(/^[^:]*:\s*/, "");

  for (const path of ["/js/main.bundle.js", "/engine.wasm", "/styles.css", "/index.html"]) {
    const plain = await get(path, "gzip, deflate");
    const refused = await get(path, "gzip, br;q=0");
    const packed = await get(path, "gzip, deflate, br");
    for (const answer of [plain, refused, packed]) {
      assert.match(answer.status, / 200 /, path);
      assert.equal(header(answer, "vary"), "Accept-Encoding", path);
      assert.equal(Number(header(answer, "content-length")), answer.bodyLength, path);
    }
    // Neither the stored file nor the packed stream is compressed again on the way out.
    assert.equal(header(plain, "content-encoding"), undefined, path);
    assert.equal(header(refused, "content-encoding"), undefined, path);
    assert.deepEqual(refused.body, plain.body, path);
    assert.equal(header(packed, "content-encoding"), "br", path);
    assert.ok(packed.bodyLength < plain.bodyLength, path);
    assert.deepEqual(brotliDecompressSync(packed.body), plain.body, path);

    const head = await get(path, "br", "HEAD");
    assert.equal(Number(header(head, "content-length")), packed.bodyLength, path);
    assert.equal(head.bodyLength, 0, path);
  }
});

test("clients that stall in their headers do not hold up the browser", async (t) => {
  const server = await startServe();
  t.after(() => server.stop());
  const { hostname, port } = new URL(server.address);
  const stalled = [];
  const dropped = new Set();
  for (let i = 0; i < 24; i++) {
    const socket = connect(Number(port), hostname, () => socket.write(`GET /index.html HTTP/1.1\r\nHost: ${hostname}:${port}\r\n`));
    socket.on("close", () => dropped.add(socket));
    socket.on("error", () => {});
    stalled.push(socket);
  }
  await new Promise((resolve) => setTimeout(resolve, 200));
  const response = await fetch(new URL("/index.html", server.address));
  assert.equal(response.status, 200);
  // Answered while every stalled client still held its connection, not after the server dropped them.
  assert.equal(dropped.size, 0);
  for (const socket of stalled) socket.destroy();
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A client that sends a request line and then one header line every `interval` ms, never the blank line that
// ends the headers, and gives up by itself after `lines` of them. `ended` tells who closed the connection.
function trickle({ hostname, port }, { interval, lines }) {
  const socket = connect(Number(port), hostname);
  const opened = performance.now();
  let sent = 0;
  let timer;
  let settle;
  const ended = new Promise((resolve) => {
    settle = (by) => {
      if (!client.open) return;
      client.open = false;
      clearInterval(timer);
      socket.destroy();
      resolve({ by, after: performance.now() - opened, sent });
    };
  });
  const client = {
    open: true,
    ended,
    connected: new Promise((resolve, reject) => {
      socket.once("connect", resolve);
      socket.once("error", reject);
    }),
    stop: () => settle("test"),
  };
  socket.on("connect", () => {
    socket.write(`GET /index.html HTTP/1.1\r\nHost: ${hostname}:${port}\r\n`);
    timer = setInterval(() => {
      if (sent === lines) return settle("client");
      sent += 1;
      socket.write(`X-Slow-${sent}: ${sent}\r\n`);
    }, interval);
  });
  // Whatever the server does to end it (close, reset, an error answer), the connection ends on its side.
  socket.on("data", () => settle("server"));
  socket.on("end", () => settle("server"));
  socket.on("close", () => settle("server"));
  socket.on("error", () => settle("server"));
  return client;
}

test("a request is answered while 200 clients trickle their headers, and the trickling clients are cut off", { timeout: 120000 }, async (t) => {
  const server = await startServe();
  const address = new URL(server.address);
  assert.equal(address.hostname, "127.0.0.1");
  // Each gives up by itself after 30 s; the server must end them well before.
  const slow = Array.from({ length: 200 }, () => trickle(address, { interval: 2000, lines: 15 }));
  t.after(async () => {
    for (const client of slow) client.stop();
    await server.stop();
  });
  await Promise.all(slow.map((client) => client.connected));
  await sleep(500);

  const started = performance.now();
  const answer = await rawRequest(server.address, `GET /index.html HTTP/1.1\r\nHost: ${address.host}\r\nConnection: close\r\n\r\n`, 60000);
  const elapsed = performance.now() - started;
  const stillOpen = slow.filter((client) => client.open).length;
  console.log(`normal request answered in ${elapsed.toFixed(1)} ms with ${stillOpen} of 200 trickling clients connected`);
  assert.match(answer.status, / 200 /);
  assert.equal(stillOpen, slow.length, "answered while every trickling client was still connected");

  const ends = await Promise.all(slow.map((client) => client.ended));
  const times = ends.map((end) => end.after);
  console.log(`trickling clients cut off after ${Math.min(...times).toFixed(0)} to ${Math.max(...times).toFixed(0)} ms`);
  assert.deepEqual(ends.filter((end) => end.by !== "server"), [], "every trickling client was ended by the server");
});

// `arvelo --serve` with at most `files` open files, so that its connections run short.
async function startServeWithFiles(files) {
  const child = spawn("sh", ["-c", `ulimit -n ${files} && exec "$0" --serve --port 0`, ARVELO_BIN], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  const exited = new Promise((resolve) => child.once("exit", (code) => resolve(code)));
  const address = await Promise.race([
    new Promise((resolve) => createInterface({ input: child.stdout }).once("line", (line) => resolve(line.trim()))),
    exited.then((code) => Promise.reject(new Error(`arvelo --serve ended early (${code})`))),
  ]);
  return { address, stop: () => (child.kill("SIGTERM"), exited) };
}

test("when connections run short, the longest-waiting silent ones make room for a new request", { timeout: 60000 }, async (t) => {
  // 128 files leave room for fewer connections than the 150 silent clients below.
  const server = await startServeWithFiles(128);
  const address = new URL(server.address);
  const silent = [];
  t.after(async () => {
    for (const client of silent) client.socket.destroy();
    await server.stop();
  });
  for (let i = 0; i < 150; i++) {
    const socket = connect(Number(address.port), address.hostname);
    const client = { socket, closed: false };
    socket.on("close", () => (client.closed = true));
    socket.on("error", () => {});
    await new Promise((resolve) => socket.once("connect", resolve));
    silent.push(client);
  }
  await sleep(200);

  const answer = await rawRequest(server.address, `GET /index.html HTTP/1.1\r\nHost: ${address.host}\r\nConnection: close\r\n\r\n`, 10000);
  assert.match(answer.status, / 200 /);
  // The first to come were dropped, the last are still waiting (their deadline is seconds away).
  assert.equal(silent[0].closed, true);
  assert.equal(silent.at(-1).closed, false);
  const firstOpen = silent.findIndex((client) => !client.closed);
  assert.ok(firstOpen > 0 && silent.slice(firstOpen).every((client) => !client.closed), "dropped in the order they came");
});
