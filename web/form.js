// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The page's elements, built from the window's form as the core describes it (xw_form): each
// control an element whose id is the control's name, at the control's place in its panel
// (the stylesheet turns the places into lengths that follow the browser's text size, and
// stacks the panels where the page is narrower than the form).

// The caption's text with its Alt+letter underlined, as the window's captions show it.
export function setCaption(element, caption) {
    element.replaceChildren();
    const at = caption.accessKeyAt;
    if (at < 0) {
        element.append(caption.text);
        return;
    }
    const letter = document.createElement('span');
    letter.className = 'access-key';
    letter.textContent = caption.text.slice(at, at + 1);
    element.append(caption.text.slice(0, at), letter, caption.text.slice(at + 1));
}

function place(element, control) {
    element.style.setProperty('--x', control.x);
    element.style.setProperty('--y', control.y);
    if (control.width > 0) {
        element.style.setProperty('--w', control.width);
        element.style.setProperty('--h', control.height);
        element.classList.add('sized');
    }
}

function applyFont(element, font) {
    if (font) {
        element.style.fontFamily = `"${font.family}", sans-serif`;
        element.style.textDecoration = font.underline ? 'underline' : '';
        element.classList.add('own-font');
    }
}

// A radio button or check box: the input with its caption beside it, in the control's box.
function choice(control, type) {
    const box = document.createElement('span');
    box.className = 'control choice';
    const input = document.createElement('input');
    input.type = type;
    input.id = control.name;
    if (type === 'radio') {
        input.name = `${control.panel}-choice`;
    }
    const label = document.createElement('label');
    label.htmlFor = control.name;
    setCaption(label, control);
    box.append(input, label);
    place(box, control);
    return { box, element: input };
}

function field(control) {
    switch (control.kind) {
        case 'LineEdit': {
            const input = document.createElement('input');
            input.type = 'text';
            input.value = control.text;
            input.spellcheck = false;
            input.autocomplete = 'off';
            return input;
        }
        case 'Memo': {
            const memo = document.createElement('textarea');
            memo.value = control.text;
            memo.wrap = 'off';
            memo.spellcheck = false;
            return memo;
        }
        case 'ComboBox':
            return document.createElement('select');
        case 'PushButton': {
            const button = document.createElement('button');
            button.type = 'button';
            setCaption(button, control);
            return button;
        }
        default: {
            const label = document.createElement(control.buddy ? 'label' : 'span');
            if (control.buddy) {
                label.htmlFor = control.buddy;
            }
            setCaption(label, control);
            return label;
        }
    }
}

function makeControl(control) {
    if (control.kind === 'RadioButton' || control.kind === 'CheckBox') {
        return choice(control, control.kind === 'RadioButton' ? 'radio' : 'checkbox');
    }
    const element = field(control);
    element.id = control.name;
    element.classList.add('control');
    place(element, control);
    return { box: element, element };
}

function makePanel(control) {
    const panel = document.createElement('fieldset');
    panel.id = control.name;
    panel.className = 'panel';
    const legend = document.createElement('legend');
    legend.id = `${control.name}-caption`;
    legend.textContent = control.text;
    panel.append(legend);
    place(panel, control);
    return panel;
}

// The order of the elements in the page: panels and fields in the tab order, each label just
// before its field, a label of no field first in its panel. So the page reads, and moves the
// focus, in the window's order without any tabindex.
function documentOrder(form) {
    const tab = new Map(form.tabOrder.map((name, i) => [name, i]));
    const rank = (control) => {
        if (control.kind === 'Label') {
            return control.buddy ? tab.get(control.buddy) - 0.5 : -1;
        }
        return tab.has(control.name) ? tab.get(control.name) : form.tabOrder.length;
    };
    return [...form.controls].sort((a, b) => rank(a) - rank(b));
}

// The controls each Alt+letter reaches, in the tab order: a label's field, or the button,
// radio button or check box whose caption marks the letter.
function altLetterTargets(form, elements) {
    const tab = new Map(form.tabOrder.map((name, i) => [name, i]));
    const targets = new Map();
    for (const control of form.controls) {
        if (!control.accessKey || control.kind === 'Panel') {
            continue;
        }
        const name = control.kind === 'Label' ? control.buddy : control.name;
        if (!elements[name]) {
            continue;
        }
        const letter = control.accessKey.toLowerCase();
        targets.set(letter, [...(targets.get(letter) || []), name]);
    }
    for (const names of targets.values()) {
        names.sort((a, b) => tab.get(a) - tab.get(b));
    }
    return targets;
}

// Alt+letter as in the window, the same in every browser: it moves to the field (its text
// selected) or presses the button; a letter two controls share goes to one and then the other.
// The first control of each letter also carries it as its accesskey, for assistive software.
function installAltLetters(form, elements) {
    const targets = altLetterTargets(form, elements);
    for (const [letter, names] of targets) {
        elements[names[0]].accessKey = letter;
    }
    document.addEventListener('keydown', (event) => {
        if (!event.altKey || event.ctrlKey || event.metaKey || document.querySelector('dialog[open]')) {
            return;
        }
        const code = /^(?:Key|Digit)(.)$/.exec(event.code);
        const names = code ? targets.get(code[1].toLowerCase()) : null;
        const reachable = (names || []).map((name) => elements[name])
            .filter((element) => !element.disabled && !element.closest('fieldset:disabled'));
        if (reachable.length === 0) {
            return;
        }
        event.preventDefault();
        const at = reachable.indexOf(document.activeElement);
        const target = reachable[(at + 1) % reachable.length];
        if (target instanceof HTMLButtonElement || target.type === 'radio' || target.type === 'checkbox') {
            target.focus();
            target.click();
        } else {
            target.focus();
            if (typeof target.select === 'function') {
                target.select();
            }
        }
    });
}

// Builds the form into `host`; gives the elements by control name.
export function buildForm(form, host) {
    const elements = {};
    const controls = documentOrder(form);
    const panels = controls.filter((c) => c.kind === 'Panel');
    const firstTab = (panel) =>
        Math.min(...controls.filter((c) => c.panel === panel.name && c.tab >= 0).map((c) => c.tab));
    panels.sort((a, b) => firstTab(a) - firstTab(b));
    for (const control of panels) {
        const panel = makePanel(control);
        elements[control.name] = panel;
        host.append(panel);
    }
    for (const control of controls.filter((c) => c.kind !== 'Panel')) {
        const { box, element } = makeControl(control);
        elements[control.name] = element;
        if (control.accessibleName) {
            element.setAttribute('aria-label', control.accessibleName);
        }
        if (control.description) {
            element.title = control.description;
        }
        applyFont(element, control.font);
        elements[control.panel].append(box);
    }
    installAltLetters(form, elements);
    host.style.setProperty('--form-width', form.clientArea.width);
    host.style.setProperty('--form-height', form.clientArea.height);
    host.style.setProperty('--result-background', form.result.background);
    host.style.setProperty('--result-text', form.result.text);
    host.style.fontFamily = `"${form.font.family}", sans-serif`;
    return elements;
}
