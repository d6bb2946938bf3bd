// page_test.js — the page and the editor served by quillibrant-server, in headless
// Chromium: they start and run under the server's Content-Security-Policy without one
// violation or console error, and a published level set's short address (/l/ID) opens
// the page playing exactly those levels.
//   node tests/server/page_test.js SERVER RUN_VARIANTS PAGE_DIR OUT_DIR
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const http = require('http');
const path = require('path');
const { launch, openPage } = require('../../tools/web/page.js');

const [server, variants, pageDir, out] = process.argv.slice(2);
let failures = 0;
const check = (ok, what) => {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
};

function request(port, method, route, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? undefined : JSON.stringify(body);
    const r = http.request({ host: '127.0.0.1', port, method, path: route,
                             headers: data ? { 'Content-Length': Buffer.byteLength(data) } : {} }, (res) => {
      let text = '';
      res.on('data', (c) => { text += c; });
      res.on('end', () => resolve({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
    });
    r.on('error', reject);
    if (data) r.write(data);
    r.end();
  });
}

// Every policy violation of a page and its frames, from the start.
async function watchPolicy(page) {
  await page.evaluateOnNewDocument(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation',
      (e) => window.policyViolations.push(`${e.violatedDirective}: ${e.blockedURI}`));
  });
}
const violations = (page) => Promise.all(page.frames().map((f) => f.evaluate(() => window.policyViolations || [])))
  .then((lists) => lists.flat());

(async () => {
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  const child = spawn(server, ['--port', '0', '--data', path.join(out, 'data'), '--page', pageDir,
                               '--reads-per-second', '0', '--writes-per-minute', '0', '--runs-per-minute', '0'],
                      { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await new Promise((resolve, reject) => {
    child.stdout.once('data', (line) => {
      const m = /127\.0\.0\.1:(\d+)\//.exec(String(line));
      if (m) resolve(Number(m[1])); else reject(new Error(`the server said ${line}`));
    });
    child.once('exit', (code) => reject(new Error(`the server ended with ${code}`)));
  });
  const base = `http://127.0.0.1:${port}`;
  let browser;
  try {
    const [levels, clear] = execFileSync(variants, ['1', '10']).toString().trim().split('\n');
    const secret = (await request(port, 'POST', '/api/v1/players', { name: 'Maker' })).body.secret;
    const published = await request(port, 'POST', '/api/v1/levels',
      { title: 'Ten', maker: 'Maker', secret, levels, clear });
    check(published.status === 201, `a level set published (${published.status})`);

    browser = await launch();
    for (const [what, address] of [['the page', '/'], ['a published set', published.body.address]]) {
      const { page: opened, record } = await openPage(browser, base + address, {
        beforeLoad: watchPolicy,
      });
      await opened.screenshot({ path: path.join(out, `${what.replace(/ /g, '-')}.png`) });
      check((await violations(opened)).length === 0, `${what}: no policy violation (${await violations(opened)})`);
      check(record.errors.length === 0, `${what}: no console error (${record.errors})`);
      if (address !== '/') {
        // The page's status names its levels by the SHA-256 of their tidy text.
        const sha = await opened.evaluate(() => Quill.status().levels);
        check(sha === published.body.sha256, `${what}: /l/ID plays those very levels (${sha})`);
      }
      await opened.close();
    }
    const { page: editor, record } = await openPage(browser, `${base}/editor.html`,
      { waitForGame: false, beforeLoad: watchPolicy });
    await editor.waitForFunction(() => typeof Editor !== 'undefined' && Editor.room, { timeout: 60000, polling: 50 });
    await editor.waitForFunction(() => [...document.querySelectorAll('iframe')].every((f) => !f.src ||
      (f.contentWindow.Quill && f.contentWindow.Quill.stepsRun > 0)), { timeout: 60000, polling: 50 });
    await editor.screenshot({ path: path.join(out, 'the-editor.png') });
    check((await violations(editor)).length === 0, `the editor: no policy violation (${await violations(editor)})`);
    check(record.errors.length === 0, `the editor: no console error (${record.errors})`);
  } catch (e) {
    console.log(`FAIL ${e.stack || e}`);
    failures += 1;
  } finally {
    if (browser) await browser.close();
    child.kill('SIGTERM');
  }
  console.log(failures ? `${failures} failed` : 'all passed');
  process.exit(failures ? 1 : 0);
})();
