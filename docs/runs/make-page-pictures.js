// make-page-pictures.js — takes the pictures of racing on the page again (docs/runs/):
// a run link checked and played with its splits, and the racing panel.
//   node docs/runs/make-page-pictures.js BUILD/page RUN_LINK
// (RUN_LINK: quillibrant-check --run-link examples/whole-game.rec, with build/ on the PATH)
'use strict';
const path = require('path');
const { serve, launch, openPage } = require('../../tools/web/page.js');

const [pageDir, runLink] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function picture(browser, base, address, wait, act, name) {
  const { page } = await openPage(browser, base + address,
    { beforeLoad: (p) => p.setViewport({ width: 1280, height: 800 }) });
  await sleep(wait);
  await page.evaluate(act);
  await sleep(300);
  await page.screenshot({ path: path.join(__dirname, name) });
  await page.close();
}

(async () => {
  const host = await serve({ '/': pageDir });
  const browser = await launch();
  try {
    await picture(browser, host.base, `#run=${runLink}`, 19000,
                  () => document.getElementById('run-verdict').click(), 'page-run-verdict.png');
    await picture(browser, host.base, '#start=2', 2000,
                  () => document.getElementById('race-button').click(), 'page-racing-panel.png');
  } finally {
    await browser.close();
    await host.stop();
  }
})().catch((e) => { console.error(e); process.exit(1); });
