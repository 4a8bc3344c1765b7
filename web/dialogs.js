// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
// The window's boxes as modal dialogs: the error box (an alert dialog; closing it gives the
// focus back to the field the error was about, its text selected, as the window does), the
// information box (a text and a note, as a job's outcome has), and the question (Yes / No,
// No the default). Each is titled with the window's title. Only one is open at a time.

function makeDialog(id, role, title) {
    const dialog = document.createElement('dialog');
    dialog.id = id;
    dialog.setAttribute('role', role);
    dialog.setAttribute('aria-modal', 'true');
    dialog.setAttribute('aria-labelledby', `${id}-title`);
    dialog.setAttribute('aria-describedby', `${id}-text`);
    const heading = document.createElement('h2');
    heading.id = `${id}-title`;
    heading.textContent = title;
    const text = document.createElement('p');
    text.id = `${id}-text`;
    const note = document.createElement('p');
    note.id = `${id}-note`;
    note.className = 'note';
    const buttons = document.createElement('div');
    buttons.className = 'buttons';
    dialog.append(heading, text, note, buttons);
    document.body.append(dialog);
    return { dialog, text, note, buttons };
}

function button(id, caption) {
    const element = document.createElement('button');
    element.type = 'button';
    element.id = id;
    element.textContent = caption;
    return element;
}

// Gives the focus to `field` with its whole text selected, so that typing replaces it.
export function focusWithTextSelected(field) {
    field.focus();
    if (typeof field.select === 'function') {
        field.select();
    }
}

export function makeDialogs(title) {
    const error = makeDialog('errorBox', 'alertdialog', title);
    const errorOk = button('errorBox-ok', 'OK');
    error.buttons.append(errorOk);
    const information = makeDialog('informationBox', 'dialog', title);
    const informationOk = button('informationBox-ok', 'OK');
    information.buttons.append(informationOk);
    const question = makeDialog('questionBox', 'alertdialog', title);
    const yes = button('questionBox-yes', 'Yes');
    const no = button('questionBox-no', 'No');
    question.buttons.append(yes, no);

    let fieldAtFault = null;
    const backToField = () => {
        const field = fieldAtFault;
        fieldAtFault = null;
        if (field) {
            focusWithTextSelected(field);
        }
    };
    errorOk.addEventListener('click', () => {
        error.dialog.close();
        backToField();
    });
    // Escape closes the box too; its close event comes a moment later.
    error.dialog.addEventListener('close', backToField);
    informationOk.addEventListener('click', () => information.dialog.close());

    const show = (box, text, note) => {
        box.text.textContent = text;
        box.note.textContent = note || '';
        box.note.hidden = !note;
        box.dialog.showModal();
    };
    return {
        // The error box with `text`; `field`, when given, gets the focus once it closes.
        showError(text, field) {
            fieldAtFault = field || null;
            show(error, text);
            errorOk.focus();
        },
        // The information box; resolves once it is closed.
        showInformation(text, note) {
            show(information, text, note);
            informationOk.focus();
            return new Promise((resolve) => {
                information.dialog.addEventListener('close', () => resolve(), { once: true });
            });
        },
        // The question box; resolves to true for Yes, false for No or Escape.
        ask(text) {
            show(question, text);
            no.focus();
            return new Promise((resolve) => {
                let answer = false;
                const answerWith = (value) => () => {
                    answer = value;
                    question.dialog.close();
                };
                const onYes = answerWith(true);
                const onNo = answerWith(false);
                yes.addEventListener('click', onYes);
                no.addEventListener('click', onNo);
                question.dialog.addEventListener('close', () => {
                    yes.removeEventListener('click', onYes);
                    no.removeEventListener('click', onNo);
                    resolve(answer);
                }, { once: true });
            });
        },
    };
}
