// engines.js — the browser engines the page's and the editor's engine tests drive, each
// behind one small interface: Chromium and Firefox ESR through puppeteer-core (Chromium
// over its DevTools protocol, Firefox over WebDriver BiDi), and WebKitGTK through
// WebKitWebDriver (Debian's webkit2gtk-driver) over classic WebDriver, with a WebDriver
// client of our own (fetch to the driver's HTTP API). WebKitGTK's stock MiniBrowser writes
// the page's console to its output (--enable-write-console-messages-to-stdout), which is
// not when WebKitWebDriver drives it: a tiny WebKitGTK browser of our own
// (webkit-console.py) opens a page and reports its console. Each engine, opened:
//   goto(url)               loads a page (until its load event)
//   evaluate(fn, ...args)   runs fn in the page, resolves to its result (JSON values)
//   until(fn, what, ms)     polls fn in the page until it is truthy
//   drag(points)            the mouse pressed at the first [x, y], moved through, let go
//   click(selector)         a click on an element
//   logs                    the console's lines since goto: {type, text}
//   consoleOf(url, until, ms)   the console's lines of `url` (a page of its own) until the
//                           expression `until` holds in it: {logs, done}
//   close()                 ends the browser and everything it started
// `available(name)` says why an engine cannot run here, or null.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const BINARIES = {
  chromium: process.env.CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.FIREFOX || '/usr/bin/firefox-esr',
  webkit: process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver',
};
const MINIBROWSER = process.env.WEBKIT_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const PACKAGES = { chromium: 'chromium', firefox: 'firefox-esr', webkit: 'webkit2gtk-driver (and Xvfb)' };

function available(name) {
  const need = [BINARIES[name], ...(name === 'webkit' ? [MINIBROWSER, '/usr/bin/xvfb-run'] : [])];
  const missing = need.filter((f) => !fs.existsSync(f));
  return missing.length ? `${missing.join(', ')} not installed (Debian's ${PACKAGES[name]})` : null;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A console line as WebKit writes it: "URL:LINE:COLUMN: CONSOLE LOG text", or "CONSOLE
// OTHER WARN text" for what the engine itself warns of: {type, text}, or null.
function webkitConsoleLine(line) {
  const m = /CONSOLE (?:\w+ )?(LOG|INFO|WARN|WARNING|ERROR|DEBUG) (.*)$/.exec(line);
  return m ? { type: { WARNING: 'warn', WARN: 'warn' }[m[1]] || m[1].toLowerCase(), text: m[2] } : null;
}
// Calls `heard(line)` for each whole line of a child's output.
function eachLine(stream, heard) {
  let pending = '';
  stream.on('data', (chunk) => {
    pending += chunk;
    const lines = pending.split('\n');
    pending = lines.pop();
    for (const line of lines) heard(line);
  });
}

async function until(engine, fn, what, ms = 30000, args = []) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await engine.evaluate(fn, ...args);
    if (last) return last;
    await sleep(100);
  }
  throw new Error(`${engine.name}: timed out waiting for ${what}`);
}

// --- Chromium and Firefox: puppeteer-core ------------------------------------------------
async function openPuppeteer(name, viewport) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `quill-${name}-`));
  const browser = await puppeteer.launch(name === 'firefox' ? {
    browser: 'firefox', executablePath: BINARIES.firefox, headless: true, userDataDir: profile,
    // No network beyond the test's own server; sound to no device.
    extraPrefsFirefox: { 'media.autoplay.default': 0, 'browser.shell.checkDefaultBrowser': false },
  } : {
    executablePath: BINARIES.chromium, headless: true, userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage'],
  });
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const engine = {
    name, logs: [],
    version: await browser.version(),
    async goto(url) {
      engine.logs.length = 0;
      await page.goto(url, { waitUntil: 'load' });
    },
    evaluate: (fn, ...args) => page.evaluate(fn, ...args),
    until: (fn, what, ms, args) => until(engine, fn, what, ms, args),
    async drag(points) {
      await page.mouse.move(...points[0]);
      await page.mouse.down();
      for (const p of points.slice(1)) await page.mouse.move(...p, { steps: 2 });
      await page.mouse.up();
    },
    click: (selector) => page.click(selector),
    async consoleOf(url, condition, ms) {
      await engine.goto(url);
      let done = true;
      await until(engine, (c) => { try { return Boolean((0, eval)(c)); } catch { return false; } }, condition, ms, [condition])
        .catch(() => { done = false; });
      return { logs: engine.logs.slice(), done };
    },
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  page.on('console', (m) => engine.logs.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => engine.logs.push({ type: 'error', text: String(e) }));
  return engine;
}

// --- WebKitGTK: WebKitWebDriver and a WebDriver client of our own --------------------------
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer();
  s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  s.on('error', reject);
});

async function openWebKit(viewport) {
  const port = await freePort();
  // The driver, and the MiniBrowser it starts, in a virtual display of their own; one
  // process group, ended as one.
  const driver = spawn('xvfb-run', ['-a', '-s', '-screen 0 1920x1200x24', BINARIES.webkit, `--port=${port}`],
                       { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
  const end = () => { try { process.kill(-driver.pid); } catch { /* ended already */ } };
  process.on('exit', end);  // however the test ends
  const logs = [];  // what the driven browser reports of its console (nothing, in WebKitGTK 2.50)
  const heard = (line) => { const l = webkitConsoleLine(line); if (l) logs.push(l); };
  eachLine(driver.stdout, heard);
  eachLine(driver.stderr, heard);
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, route, body) => {
    const r = await fetch(`${base}${route}`, { method, headers: { 'Content-Type': 'application/json' },
                                               body: body === undefined ? undefined : JSON.stringify(body),
                                               signal: AbortSignal.timeout(120000) });
    const answer = await r.json();
    if (!r.ok || (answer.value && answer.value.error)) {
      throw new Error(`WebDriver ${method} ${route}: ${answer.value ? `${answer.value.error}: ${answer.value.message}` : r.status}`);
    }
    return answer.value;
  };
  let session = null;
  for (let tries = 0; !session; ++tries) {
    try {
      session = await call('POST', '/session', { capabilities: { alwaysMatch: {
        'webkitgtk:browserOptions': { binary: MINIBROWSER, args: ['--automation', '--enable-write-console-messages-to-stdout=true'] } } } });
    } catch (e) {
      if (tries > 100) {
        end();
        throw new Error(`WebKitWebDriver did not start a session: ${e.message}`);
      }
      await sleep(200);
    }
  }
  const id = session.sessionId;
  const s = (route) => `/session/${id}${route}`;
  // The window's outer size made to give the page the viewport asked for.
  await call('POST', s('/window/rect'), { width: viewport.width, height: viewport.height, x: 0, y: 0 });
  const inner = await call('POST', s('/execute/sync'), { script: 'return [innerWidth, innerHeight]', args: [] });
  await call('POST', s('/window/rect'), { width: 2 * viewport.width - inner[0], height: 2 * viewport.height - inner[1] });
  const engine = {
    name: 'webkit', logs,
    version: `${session.capabilities.browserName} ${session.capabilities.browserVersion}`,
    async goto(url) {
      logs.length = 0;
      await call('POST', s('/url'), { url });
    },
    evaluate: (fn, ...args) => call('POST', s('/execute/async'), {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve((${fn.toString()}).apply(null, Array.prototype.slice.call(arguments, 0, -1)))
                 .then((v) => done(v === undefined ? null : v), (e) => done({ thrown: String(e && e.stack || e) }));`,
      args }).then((v) => {
      if (v && v.thrown) throw new Error(`in the page: ${v.thrown}`);
      return v;
    }),
    until: (fn, what, ms, args) => until(engine, fn, what, ms, args),
    async drag(points) {
      const moves = points.map(([x, y]) => ({ type: 'pointerMove', duration: 20, x: Math.round(x), y: Math.round(y), origin: 'viewport' }));
      await call('POST', s('/actions'), { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [moves[0], { type: 'pointerDown', button: 0 }, ...moves.slice(1), { type: 'pointerUp', button: 0 }] }] });
      await call('DELETE', s('/actions'));
    },
    async click(selector) {
      const e = await call('POST', s('/element'), { using: 'css selector', value: selector });
      await call('POST', s(`/element/${e[ELEMENT]}/click`), {});
    },
    consoleOf: webkitConsole,
    async close() {
      try { await call('DELETE', s('')); } catch { /* the browser is gone already */ }
      end();
    },
  };
  return engine;
}

// The console of `url` in webkit-console.py until `condition` holds in the page (or `ms`).
function webkitConsole(url, condition, ms) {
  return new Promise((resolve, reject) => {
    const child = spawn('xvfb-run', ['-a', '/usr/bin/python3', path.join(__dirname, 'webkit-console.py'), url, condition,
                                     String(ms / 1000)], { detached: true, stdio: ['ignore', 'pipe', 'pipe'] });
    const logs = [];
    let done = false;
    const heard = (line) => {
      if (line === 'QUILL-DONE') done = true;
      const l = webkitConsoleLine(line);
      if (l) logs.push(l);
    };
    eachLine(child.stdout, heard);
    eachLine(child.stderr, heard);
    const end = () => { try { process.kill(-child.pid); } catch { /* ended already */ } };
    process.on('exit', end);
    child.on('error', reject);
    child.on('close', () => {
      process.off('exit', end);
      end();  // the virtual display, if it stayed
      resolve({ logs, done });
    });
  });
}

// Opens engine `name` ('chromium', 'firefox', 'webkit') with a page of `viewport` CSS pixels.
function open(name, viewport = { width: 1280, height: 800 }) {
  return name === 'webkit' ? openWebKit(viewport) : openPuppeteer(name, viewport);
}

// Runs in the page: the contrast of every text shown (WCAG's ratio of the text's colour
// against what lies behind it, by the computed styles: the backgrounds of the element and
// of those it lies in, composited, the opacities on the way folded into the text's
// colour), with the elements of `reveal` (ids) shown for the measure. Resolves to the
// texts, each {text, ratio, color, background}, the lowest first.
function contrastOf(reveal = []) {
  const shown = [];
  for (const id of reveal) {
    const e = document.getElementById(id);
    if (e && e.hidden) { e.hidden = false; shown.push(e); }
  }
  const rgba = (c) => {
    const m = /rgba?\(([^)]*)\)/.exec(c);
    if (!m) return [0, 0, 0, 0];
    const p = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [p[0], p[1], p[2], p.length > 3 ? p[3] : 1];
  };
  const over = (top, under) => [0, 1, 2].map((i) => top[i] * top[3] + under[i] * (1 - top[3])).concat(1);
  const luminance = (c) => {
    const [r, g, b] = c.slice(0, 3).map((v) => {
      const s = v / 255;
      return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const behind = (e) => {
    const layers = [];
    for (let n = e; n && n.nodeType === 1; n = n.parentElement) {
      const bg = rgba(getComputedStyle(n).backgroundColor);
      if (bg[3] > 0) layers.push(bg);
      if (bg[3] >= 1) break;
    }
    let colour = [255, 255, 255, 1];  // the canvas's own, where nothing gives one
    if (!layers.length || layers[layers.length - 1][3] < 1) {
      const root = rgba(getComputedStyle(document.documentElement).backgroundColor);
      if (root[3] > 0) colour = over(root, colour);
    }
    for (const layer of layers.reverse()) colour = over(layer, colour);
    return colour;
  };
  const opacity = (e) => {
    let o = 1;
    for (let n = e; n && n.nodeType === 1; n = n.parentElement) o *= Number(getComputedStyle(n).opacity);
    return o;
  };
  const texts = [];
  for (const e of document.querySelectorAll('body *')) {
    const style = getComputedStyle(e);
    if (style.visibility !== 'visible' || e.getClientRects().length === 0) continue;
    if (['SCRIPT', 'STYLE', 'OPTION', 'CANVAS', 'svg', 'path'].includes(e.tagName)) continue;
    let text = [...e.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join('').trim();
    if (e.tagName === 'INPUT' && e.type !== 'checkbox' && e.type !== 'range' && e.type !== 'file') text = e.value.trim();
    if (e.tagName === 'SELECT') text = e.selectedOptions[0] ? e.selectedOptions[0].textContent.trim() : '';
    if (!text) continue;
    const background = behind(e);
    const fg = rgba(style.color);
    const color = over([fg[0], fg[1], fg[2], fg[3] * opacity(e)], background);
    const [a, b] = [luminance(color), luminance(background)].sort((x, y) => y - x);
    texts.push({ text: text.slice(0, 40), id: e.id || e.tagName.toLowerCase(), ratio: Math.round((a + 0.05) / (b + 0.05) * 100) / 100,
                 color: color.slice(0, 3).map(Math.round), background: background.slice(0, 3).map(Math.round) });
  }
  for (const e of shown) e.hidden = true;
  return texts.sort((x, y) => x.ratio - y.ratio);
}

module.exports = { available, open, contrastOf, sleep };
