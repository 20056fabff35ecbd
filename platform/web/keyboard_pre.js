// The page side of the on-screen keyboard (web_keyboard.hpp): two hidden inputs in a form, one
// for text and one for passwords (so that a phone offers its password manager there), laid
// over the game's focused input. Each holds one space, with the caret after it: whatever is
// typed, autofilled or composed shows up behind it and goes to the game as text, and a
// deleted space is a Backspace (a phone's keyboard sends no key for Backspace in an empty
// field). Editing keys and shortcuts go as keys, pastes with their text.
Module.marbletonKeyboard = (function () {
  const FILLER = ' ';
  const KEYS = ['Backspace', 'Delete', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Enter',
                'Escape', 'Tab'];
  const SHORTCUTS = { a: 'selectAll', c: 'copy', x: 'cut' };
  let form = null;
  let plain = null;
  let secret = null;
  let active = false;
  let masked = false;

  function canvas() { return Module.canvas || document.getElementById('canvas'); }

  function current() { return masked ? secret : plain; }

  function call(name, types, values) { Module.ccall(name, null, types, values); }

  function refill(input) {
    input.value = FILLER;
    try { input.setSelectionRange(FILLER.length, FILLER.length); } catch (e) {}
  }

  // Only the input standing in for the game's focused field speaks: a browser's autofill fills
  // both inputs of the form, and the password it puts in the other one must not arrive as
  // text typed into the e-mail field.
  function fromFocusedField(event) {
    if (event.target === current()) return true;
    refill(event.target);
    return false;
  }

  function onInput(event) {
    const input = event.target;
    if (event.isComposing || !fromFocusedField(event)) return;
    const value = input.value;
    if (value.startsWith(FILLER)) {
      if (value.length > FILLER.length) call('mb_keyboard_text', ['string'], [value.slice(FILLER.length)]);
    } else if (value.length === 0) {
      call('mb_keyboard_key', ['string', 'number'], ['Backspace', 0]);
    } else {
      call('mb_keyboard_text', ['string'], [value]);
    }
    refill(input);
  }

  function onCompositionEnd(event) {
    if (!fromFocusedField(event)) return;
    refill(event.target);
    if (event.data) call('mb_keyboard_text', ['string'], [event.data]);
  }

  function onKeyDown(event) {
    if (event.isComposing) return;
    const command = event.ctrlKey || event.metaKey;
    if (command && SHORTCUTS[event.key.toLowerCase()]) {
      event.preventDefault();
      call('mb_keyboard_key', ['string', 'number'], [SHORTCUTS[event.key.toLowerCase()], 0]);
    } else if (!command && KEYS.indexOf(event.key) >= 0) {
      event.preventDefault();
      call('mb_keyboard_key', ['string', 'number'], [event.key, event.shiftKey ? 1 : 0]);
    }
  }

  function onPaste(event) {
    event.preventDefault();
    const text = (event.clipboardData || window.clipboardData).getData('text');
    if (text) call('mb_keyboard_paste', ['string'], [text]);
  }

  function makeInput(type, autocomplete) {
    const input = document.createElement('input');
    input.type = type;
    input.autocomplete = autocomplete;
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('autocorrect', 'off');
    input.spellcheck = false;
    input.className = 'marbleton-keyboard';
    input.setAttribute('aria-hidden', 'true');
    input.tabIndex = -1;
    input.addEventListener('input', onInput);
    input.addEventListener('compositionend', onCompositionEnd);
    input.addEventListener('keydown', onKeyDown);
    input.addEventListener('paste', onPaste);
    refill(input);
    form.appendChild(input);
    return input;
  }

  function show() {
    const input = current();
    const other = masked ? plain : secret;
    if (document.activeElement !== input) {
      refill(input);
      input.focus({ preventScroll: true });
    }
    other.blur();
  }

  function hide() {
    if (document.activeElement === plain || document.activeElement === secret) {
      document.activeElement.blur();
      const target = canvas();
      if (target) target.focus({ preventScroll: true });
    }
  }

  function attach() {
    if (form) return;
    form = document.createElement('form');
    form.id = 'marbleton-keyboard';
    form.addEventListener('submit', function (event) { event.preventDefault(); });
    plain = makeInput('text', 'username');
    secret = makeInput('password', 'current-password');
    document.body.appendChild(form);
    // A phone opens its keyboard only for a focus given while the user touches the page: the
    // game asks in its next frame, so the tap's end gives the focus again.
    const target = canvas();
    if (target) {
      ['pointerup', 'touchend'].forEach(function (type) {
        target.addEventListener(type, function () { if (active) show(); });
      });
    }
  }

  return {
    attach: attach,
    setActive: function (on) {
      active = on;
      if (!form) return;
      if (on) show(); else hide();
    },
    setMasked: function (on) {
      if (masked === on) return;
      masked = on;
      if (active && form) show();
    },
    setRect: function (x, y, w, h) {
      if (!form) return;
      const box = canvas().getBoundingClientRect();
      for (const input of [plain, secret]) {
        input.style.left = (box.left + x) + 'px';
        input.style.top = (box.top + y) + 'px';
        input.style.width = Math.max(w, 1) + 'px';
        input.style.height = Math.max(h, 1) + 'px';
      }
    },
    copy: function (text) {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(text).catch(function () {});
      }
    },
    // For the page and its tests: the element that stands in for the game's input.
    element: function () { return active ? current() : null; },
  };
})();
