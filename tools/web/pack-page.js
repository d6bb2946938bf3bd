// pack-page.js — the last step of the page's build: the game's page (index.html, with its
// script, page/main.js and the modules it imports, bundled and minified inside it: fewer
// requests before the game can start), the level editor's page (editor.html, with
// editor/main.js's bundle inside it), the level tools' worker script (solver-worker.js),
// the service worker (sw.js) and the web app manifest, written from their sources in
// src/app/web with the build's version, a digest of every other file of the page and of
// what is written here.
// Every file the pages fetch carries the version in its address (?v=VERSION), so that a
// new build is a new set of addresses: a browser never mixes files of two builds, and the
// service worker's cache, named by the version too, is replaced as a whole.
// The service worker keeps the game's files when it installs. The level tools' worker and
// the editor are fetched only when a player asks for them (kept by the service worker
// then): a player who only plays never downloads them.
//   node tools/web/pack-page.js WEB_DIR PAGE_DIR
// WEB_DIR holds the pages' sources (src/app/web: page/, editor/, worker/, shared/); PAGE_DIR
// the built page (the rest of it already there).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const esbuild = require('esbuild');
const { minify } = require('terser');

// What is written here, from what: each page with its script inside it, the worker's
// script, the service worker and the manifest.
const PAGES = { 'index.html': 'page/index.html', 'editor.html': 'editor/editor.html' };
const WORKER = { 'solver-worker.js': 'worker/solver-worker.js' };
const SERVICE_WORKER = 'page/sw.js';
const MANIFEST = 'page/manifest.webmanifest';
const OWN = [...Object.keys(PAGES), ...Object.keys(WORKER), 'sw.js', 'manifest.webmanifest'];

// Every file under `dir`, as paths relative to it with '/', sorted.
function filesUnder(dir, prefix = '') {
  return fs.readdirSync(path.join(dir, prefix), { withFileTypes: true }).flatMap((e) => {
    const rel = prefix ? `${prefix}/${e.name}` : e.name;
    return e.isDirectory() ? filesUnder(dir, rel) : [rel];
  }).sort();
}

async function minified(code) {
  return (await minify(code, { compress: true, mangle: true, ecma: 2020 })).code;
}

// The script `entry` and every module it imports, as one script (its modules in one
// function's scope, run in import order).
async function bundled(entry) {
  const out = await esbuild.build({
    entryPoints: [entry], bundle: true, format: 'iife', target: 'es2020', write: false,
    charset: 'utf8', legalComments: 'none', logLevel: 'silent',
  });
  return out.outputFiles[0].text;
}

// The files fetched only when asked for: the level tools' worker, the editor and the
// editor's copies of the assets.
const onlyWhenAsked = (file) =>
  /^(quillibrant-worker\.|solver-worker\.js$|quillibrant-editor\.|editor\.html$|assets\/)/.test(file);

// `page` with its <script src="NAME?v=VERSION"></script> (NAME: the page's script, beside
// it among the sources) replaced by `script` inside the page.
function inlined(page, name, script) {
  const tag = new RegExp(`<script src="${name.replace('.', '\\.')}\\?v=[0-9a-f]+"></script>`);
  if (!tag.test(page)) throw new Error(`the page does not load ${name}`);
  if (/<\/script/i.test(script)) throw new Error(`${name} says </script>, which would end it inside the page`);
  return page.replace(tag, () => `<script>${script}</script>`);
}

// The script each page loads: <script src="main.js?v=@VERSION@">, beside the page.
const pageScript = (page) => {
  const m = /<script src="([a-z-]+\.js)\?v=@VERSION@"><\/script>/.exec(page);
  if (!m) throw new Error('the page loads no script of its own');
  return m[1];
};

async function pack(webDir, pageDir) {
  const source = (name) => path.join(webDir, name);
  const read = (name) => fs.readFileSync(source(name), 'utf8');
  for (const f of OWN) fs.rmSync(path.join(pageDir, f), { force: true });
  const files = filesUnder(pageDir);

  // The sources, unstamped: each page and its script's bundle, the worker's bundle.
  const pages = {}, scripts = {};
  for (const [out, name] of Object.entries(PAGES)) {
    pages[out] = read(name);
    const script = path.join(path.dirname(name), pageScript(pages[out]));
    scripts[out] = { name: path.basename(script), code: await bundled(source(script)) };
  }
  for (const [out, name] of Object.entries(WORKER)) scripts[out] = { name, code: await bundled(source(name)) };
  const serviceWorker = read(SERVICE_WORKER), manifest = read(MANIFEST);

  const digest = crypto.createHash('sha256');
  for (const f of files) digest.update(`${f}\0`).update(fs.readFileSync(path.join(pageDir, f)));
  for (const [out, text] of Object.entries({ ...pages, 'sw.js': serviceWorker, 'manifest.webmanifest': manifest }))
    digest.update(`${out}\0`).update(text);
  for (const [out, { code }] of Object.entries(scripts)) digest.update(`${out} script\0`).update(code);
  const version = digest.digest('hex').slice(0, 16);

  // What only the editor fetches beyond its page, for it to keep for offline use.
  const editorFiles = [...files.filter(onlyWhenAsked), ...Object.keys(WORKER)].sort();
  const stamp = (text) => text.replaceAll('@VERSION@', version)
    .replace(/(['"])@EDITOR_FILES@\1/g, () => JSON.stringify(editorFiles));

  for (const [out, page] of Object.entries(pages)) {
    const { name, code } = scripts[out];
    fs.writeFileSync(path.join(pageDir, out), inlined(stamp(page), name, await minified(stamp(code))));
  }
  for (const out of Object.keys(WORKER)) {
    fs.writeFileSync(path.join(pageDir, out), await minified(stamp(scripts[out].code)));
  }
  fs.writeFileSync(path.join(pageDir, 'manifest.webmanifest'), stamp(manifest));
  // The service worker keeps the page's start address and every file the game needs, each
  // at its versioned address.
  const kept = ['./', ...[...files, 'manifest.webmanifest'].filter((f) => !onlyWhenAsked(f))
    .map((f) => `${f}?v=${version}`)];
  const worker = stamp(serviceWorker).replace("'@FILES@'", JSON.stringify(kept));
  fs.writeFileSync(path.join(pageDir, 'sw.js'), await minified(worker));
  return { version, files };
}

module.exports = { pack, onlyWhenAsked };

if (require.main === module) {
  const [webDir, pageDir] = process.argv.slice(2);
  if (!webDir || !pageDir) {
    console.error('usage: node pack-page.js WEB_DIR PAGE_DIR');
    process.exit(2);
  }
  pack(webDir, pageDir).then(({ version, files }) => {
    console.log(`pack-page: version ${version}, ${files.length} files`);
  }, (e) => { console.error(`pack-page: ${e.message}`); process.exit(1); });
}
