// page.js — what the page's tests and benchmarks share: a static file server on
// 127.0.0.1 that stops with the process (or when told), Debian's Chromium run headless
// through puppeteer-core, and a page opened with its console and requests recorded.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.txt': 'text/plain',
  '.json': 'application/json', '.webm': 'audio/webm', '.webmanifest': 'application/manifest+json',
};

// Serves each folder under its prefix ({'/': pageDir, '/examples/': dir}) on 127.0.0.1
// (on a free port unless one is given), as a static web host does: every answer may be
// kept by the browser but must be checked with the server before use (no-cache, with an
// ETag; an unchanged file is answered "304 not modified", without its bytes), and an
// address no file can have (a malformed escape, a NUL) is answered "400 bad request". A
// prefix may name a function (req, res) in place of a folder, which answers its requests
// itself (a test's server that never answers, or never ends). Resolves to {server, base,
// roots, log, stop}: `roots` may be changed while it serves (a new build in place of the
// old), `log` lists every answer ({path, status, bytes, gzip}, the bytes sent and their
// gzipped size; status 0 for a function's), and `stop()` closes the server and every open
// connection, as a server that has gone away. The server does not keep the process alive.
function serve(roots, port = 0) {
  const log = [];
  const gzipped = new Map();  // the gzipped size of each file's bytes, by their digest
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    // An address no file can have (a malformed escape, a NUL): 400, and on to the next.
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      pathname = null;
    }
    if (pathname === null || pathname.includes('\0')) {
      log.push({ path: req.url, status: 400, bytes: 0, gzip: 0 });
      res.writeHead(400, { 'Content-Type': 'text/plain' });
      res.end(`${req.url}: not an address of a file (a malformed escape or a NUL)\n`);
      return;
    }
    const prefix = Object.keys(roots).filter((p) => pathname.startsWith(p))
      .sort((a, b) => b.length - a.length)[0];
    if (typeof roots[prefix] === 'function') {
      log.push({ path: pathname, status: 0, bytes: 0, gzip: 0 });
      roots[prefix](req, res);
      return;
    }
    let file = prefix === undefined ? null
      : path.join(roots[prefix], pathname.slice(prefix.length) || 'index.html');
    if (file && !path.resolve(file).startsWith(path.resolve(roots[prefix]))) file = null;
    fs.readFile(file || '', (err, data) => {
      if (err) {
        log.push({ path: pathname, status: 404, bytes: 0, gzip: 0 });
        res.writeHead(404);
        res.end('not found');
        return;
      }
      const etag = `"${crypto.createHash('sha1').update(data).digest('hex')}"`;
      const headers = { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache', ETag: etag };
      if (req.headers['if-none-match'] === etag) {
        log.push({ path: pathname, status: 304, bytes: 0, gzip: 0 });
        res.writeHead(304, headers);
        res.end();
        return;
      }
      if (!gzipped.has(etag)) gzipped.set(etag, zlib.gzipSync(data, { level: 9 }).length);
      log.push({ path: pathname, status: 200, bytes: data.length, gzip: gzipped.get(etag) });
      res.writeHead(200, headers);
      res.end(data);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  const stop = () => new Promise((resolve) => {
    server.close(() => resolve());
    for (const socket of sockets) socket.destroy();
  });
  return new Promise((resolve) => server.listen(port, '127.0.0.1', () => {
    server.unref();
    resolve({ server, base: `http://127.0.0.1:${server.address().port}/`, roots, log, stop });
  }));
}

const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';

async function launch(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quill-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--disable-dev-shm-usage', '--window-size=1400,1000', ...extraArgs],
    defaultViewport: { width: 1400, height: 1000 },
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// Opens `url` in a fresh page, recording console lines (by type), page errors and every
// request's address. Waits until the game has run its first step. `beforeLoad(page)`
// runs before the page is opened (to stand in for a browser's device, say).
async function openPage(browser, url, { waitForGame = true, beforeLoad = null } = {}) {
  const page = await browser.newPage();
  if (beforeLoad) await beforeLoad(page);
  const record = { logs: [], errors: [], requests: [] };
  page.on('console', (m) => {
    if (m.type() === 'error') record.errors.push(m.text());
    else if (m.type() === 'log') record.logs.push(m.text());
  });
  page.on('pageerror', (e) => record.errors.push(String(e)));
  page.on('requestfailed', (r) => record.errors.push(`request failed: ${r.url()} (${r.failure()?.errorText})`));
  page.on('request', (r) => record.requests.push(r.url()));
  await page.goto(url, { waitUntil: 'load' });
  if (waitForGame) {
    // Polled on a timer, not on animation frames: a test may stand in for those.
    await page.waitForFunction(() => typeof Quill !== 'undefined' && Quill.stepsRun > 0, { polling: 50, timeout: 60000 })
      .catch((e) => { throw new Error(`the game did not start (${e.message}); console errors: ${record.errors}`); });
  }
  return { page, record };
}

const status = (page) => page.evaluate(() => Quill.status());

// Polls the game's status until `test(status)` holds; resolves to that status.
async function until(page, test, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let s;
  while (Date.now() < end) {
    s = await status(page);
    if (test(s)) return s;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`timed out waiting for ${what}; last status ${JSON.stringify(s)}`);
}

module.exports = { serve, launch, openPage, status, until };
