// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The two browsers behind one small interface, so that every case runs alike in both:
// Debian's Chromium through playwright-core, Firefox ESR through puppeteer-core over WebDriver
// BiDi. Each page records the requests it makes and the errors it logs.
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const Browsers = {
    chromium: '/usr/bin/chromium',
    firefox: '/usr/bin/firefox-esr',
};

// The npm package that drives each browser, loaded only when a browser is launched.
const Drivers = {
    chromium: 'playwright-core',
    firefox: 'puppeteer-core',
};

// Why the browser cannot run here (it, or the package that drives it, is not installed), or
// null.
export function missing(name) {
    if (!Browsers[name]) {
        return `no browser named ${name}`;
    }
    const packages = resolve(dirname(fileURLToPath(import.meta.url)), 'node_modules');
    if (!existsSync(resolve(packages, Drivers[name]))) {
        return `${Drivers[name]} is not installed in ${packages} (scripts/setup.sh installs it)`;
    }
    return existsSync(Browsers[name]) ? null : `${Browsers[name]} is not installed`;
}

function recordErrors(page, errors) {
    page.on('console', (message) => {
        if (message.type() === 'error') {
            errors.push(`console: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => errors.push(`page: ${error.message || error}`));
}

async function launchChromium() {
    const { chromium } = await import('playwright-core');
    const browser = await chromium.launch({ executablePath: Browsers.chromium, args: ['--lang=en-US'] });
    return {
        async newPage() {
            const context = await browser.newContext({ locale: 'en-US', viewport: { width: 1280, height: 800 } });
            const page = await context.newPage();
            const requests = [];
            const errors = [];
            page.on('request', (request) => requests.push(request.url()));
            recordErrors(page, errors);
            return {
                requests,
                errors,
                goto: (url) => page.goto(url),
                beforeLoad: (fn) => page.addInitScript(fn),
                evaluate: (fn, arg) => page.evaluate(fn, arg),
                click: (selector) => page.click(selector),
                select: (selector, value) => page.selectOption(selector, value),
                press: (key) => page.keyboard.press(key),
                pressWith: (modifiers, key) => page.keyboard.press([...modifiers, key].join('+')),
                setViewport: (width, height) => page.setViewportSize({ width, height }),
                close: () => context.close(),
            };
        },
        close: () => browser.close(),
    };
}

async function launchFirefox() {
    const puppeteer = (await import('puppeteer-core')).default;
    const browser = await puppeteer.launch({
        browser: 'firefox',
        protocol: 'webDriverBiDi',
        executablePath: Browsers.firefox,
        headless: true,
        extraPrefsFirefox: { 'intl.accept_languages': 'en-US', 'intl.locale.requested': 'en-US' },
    });
    return {
        async newPage() {
            const context = await browser.createBrowserContext();
            const page = await context.newPage();
            await page.setViewport({ width: 1280, height: 800 });
            const requests = [];
            const errors = [];
            page.on('request', (request) => requests.push(request.url()));
            recordErrors(page, errors);
            return {
                requests,
                errors,
                goto: (url) => page.goto(url),
                beforeLoad: (fn) => page.evaluateOnNewDocument(fn),
                evaluate: (fn, arg) => page.evaluate(fn, arg),
                click: (selector) => page.click(selector),
                select: (selector, value) => page.select(selector, value),
                press: (key) => page.keyboard.press(key),
                async pressWith(modifiers, key) {
                    for (const modifier of modifiers) {
                        await page.keyboard.down(modifier);
                    }
                    await page.keyboard.press(key);
                    for (const modifier of [...modifiers].reverse()) {
                        await page.keyboard.up(modifier);
                    }
                },
                setViewport: (width, height) => page.setViewport({ width, height }),
                close: () => context.close(),
            };
        },
        close: () => browser.close(),
    };
}

export function launch(name) {
    return name === 'chromium' ? launchChromium() : launchFirefox();
}
