// The page tests' side of pages.mjs (which loads the pages): one server and one browser per test
// file, and photographs of a page for a person to look at.
import { before, after } from 'node:test';
import { mkdir } from 'node:fs/promises';
import { join } from 'node:path';
import { startServer, launchBrowser, artifactsDir } from './pages.mjs';

export { uiDir, artifactsDir, POLICY, startServer, launchBrowser, openPage, closePage, emit, sent } from './pages.mjs';

// One server and one browser for the tests of a file: registers the file's before and after.
export function useBrowser() {
  const shared = {};
  before(async () => {
    shared.server = await startServer();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

// Photographs the page at 1920x1080 and 2560x1440 into the artifacts folder.
export async function shot(page, name) {
  await mkdir(artifactsDir, { recursive: true });
  const before = page.viewportSize();
  for (const [width, height] of [[1920, 1080], [2560, 1440]]) {
    await page.setViewportSize({ width, height });
    await page.evaluate(() => document.getAnimations().forEach((animation) => animation.finish()));
    await page.screenshot({ path: join(artifactsDir, name + '-' + width + 'x' + height + '.png') });
  }
  await page.setViewportSize(before);
}
