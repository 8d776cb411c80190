// Runs axe-core on pages in headless Chromium at the widths given and prints every violation; exits 1
// when one is serious or critical. The pages' Content-Security-Policy allows only their own script, so
// the browser is told to pass it by for axe's: the pages themselves are read as they are.
//
//   node axe-check.mjs MODULES CHROMIUM WIDTHS PAGE...   (WIDTHS like 1000,400; MODULES holds axe-core
//                                                          and playwright-core)
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const [modules, chromium, widths, ...pages] = process.argv.slice(2);
const require = createRequire(path.join(modules, 'noop.js'));
const { chromium: launcher } = require('playwright-core');
const axeSource = require('axe-core').source;

const browser = await launcher.launch({
  executablePath: chromium,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});
let grave = 0;
try {
  for (const width of widths.split(',').map(Number)) {
    const context = await browser.newContext({ bypassCSP: true, viewport: { width, height: 900 } });
    for (const file of pages) {
      const page = await context.newPage();
      await page.goto(pathToFileURL(path.resolve(file)).href);
      await page.addScriptTag({ content: axeSource });
      // A page with a filter is checked as it opens and again holding words no keyword holds, when
      // its status and hidden lists are what a reader meets.
      const states = ['opened'];
      if (await page.locator('#filter').count()) states.push('filtered');
      for (const state of states) {
        if (state === 'filtered') {
          await page.fill('#filter', 'zzqx nothing holds this');
          await page.waitForTimeout(500);
        }
        const result = await page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
        const found = result.violations;
        console.log(`${file} at ${width} px, ${state}: ${found.length ? '' : 'no violations'}`);
        for (const v of found) {
          if (v.impact === 'serious' || v.impact === 'critical') grave++;
          console.log(`  ${v.impact}: ${v.id} (${v.nodes.length}): ${v.help}`);
          for (const node of v.nodes.slice(0, 3)) console.log(`    ${node.target.join(' ')}`);
        }
      }
      await page.close();
    }
    await context.close();
  }
} finally {
  await browser.close();
}
console.log(grave ? `${grave} serious or critical violations` : 'no serious or critical violations');
process.exit(grave ? 1 : 0);
