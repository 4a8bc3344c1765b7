// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The browser tests' npm packages fetch nothing at install: no package of the lock runs an
// install script or is one that downloads a browser or a driver, and none comes from anywhere
// but the npm registry. The tests drive Debian's browsers.
//
//   node tests/web/check_lock.mjs tests/web/package-lock.json
import { readFileSync } from 'node:fs';

const Downloaders = new Set(['playwright', 'puppeteer', 'chromedriver', 'geckodriver', 'electron',
    'selenium-webdriver', '@playwright/browser-chromium', '@playwright/browser-firefox']);
const lock = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const found = [];
for (const [path, entry] of Object.entries(lock.packages)) {
    if (path === '') {
        continue;
    }
    const name = path.replace(/^.*node_modules\//, '');
    if (entry.hasInstallScript) {
        found.push(`${name} runs an install script`);
    }
    if (Downloaders.has(name)) {
        found.push(`${name} downloads a browser or driver`);
    }
    if (entry.resolved && !entry.resolved.startsWith('https://registry.npmjs.org/')) {
        found.push(`${name} comes from ${entry.resolved}`);
    }
}
console.log(found.length === 0 ? `${Object.keys(lock.packages).length - 1} packages fetch nothing` : found.join('\n'));
process.exit(found.length === 0 ? 0 : 1);
