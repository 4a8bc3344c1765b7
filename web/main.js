// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's start: the core is loaded, the form built from its description, and the three
// panels started on it. The file panel is started through web/file_panel.js's
// startFilePanel(elements, core, page), with the page's services below.
import { loadCore } from './core.js';
import { makeDialogs } from './dialogs.js';
import { startFilePanel } from './file_panel.js';
import { buildForm, setCaption } from './form.js';
import { startBlockPanel, startMathPanel, refused, fieldAtFault } from './panels.js';

// The user's decimal separator, as the math panel reads and writes numbers.
function decimalSeparator() {
    const parts = new Intl.NumberFormat(navigator.language).formatToParts(1.5);
    const decimal = parts.find((part) => part.type === 'decimal');
    return decimal ? decimal.value : '.';
}

// Regions a screen reader reads out when a result changes, one for each result.
function makeLiveRegions(host, form) {
    const regions = {};
    const named = new Map(form.controls.map((c) => [c.name, c.accessibleName]));
    for (const [name, title] of [
        ['edResult', named.get('edResult')],
        ['memoCiphertext', named.get('memoCiphertext')],
        ['edVectorResult', named.get('edVectorResult')],
        ['fileOutcome', null],
    ]) {
        const region = document.createElement('div');
        region.id = `${name}-live`;
        region.className = 'visually-hidden';
        region.setAttribute('role', 'status');
        region.setAttribute('aria-live', 'polite');
        region.dataset.title = title || '';
        host.append(region);
        regions[name] = region;
    }
    return regions;
}

async function start() {
    const host = document.getElementById('form');
    const status = document.getElementById('loading');
    let core;
    try {
        core = await loadCore();
    } catch (error) {
        status.textContent = `The page could not start: ${error.message}`;
        return;
    }
    const separator = decimalSeparator();
    const form = core.form(separator);
    document.title = form.title;
    const elements = buildForm(form, host);
    const dialogs = makeDialogs(form.title);
    const regions = makeLiveRegions(document.body, form);
    const page = {
        decimalSeparator: separator,
        ...dialogs,
        setCaption,
        refused: (answer, fields) => refused(answer, fields, page),
        fieldAtFault,
        // Tells a screen reader the new text of a result (`name`: edResult, memoCiphertext,
        // edVectorResult or fileOutcome).
        announce(name, text) {
            const region = regions[name];
            const title = region.dataset.title;
            region.textContent = title ? `${title}: ${text}` : text;
        },
        // While a file job runs, the file and block panels wait; the math panel works.
        setFileJobRunning(running) {
            elements.GroupBox2.disabled = running;
            elements.GroupBox3.disabled = running;
        },
    };
    startBlockPanel(elements, core, page);
    startMathPanel(elements, core, page);
    startFilePanel(elements, core, page);
    status.remove();
    host.hidden = false;
    document.body.classList.add('ready');
    // For the tests and the curious: the page's parts, once it has started.
    globalThis.xxteaWorkbench = { core, elements, page, form };
}

start();
