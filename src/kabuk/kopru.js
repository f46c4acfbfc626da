// The page bridge: gives the page its global `kopru` object. Every backend
// injects this file at document start into the top frame of the launcher's
// own page, before the page's own script, as
//   (<this file>)(key, send)
// `key` is the bridge key, which only this script knows; `send(message)`
// posts an array to the native side and returns a Promise of its answer
// text (rejected with the native error text).
//
//   kopru.invoke(name, args) -> Promise: resolves with the command's JSON
//       result, rejects with an Error whose message is the native error text.
//       `args` goes over as JSON text (JSON.stringify); the answer comes back
//       as JSON text and is read with JSON.parse, never evaluated.
//   kopru.listen(event, fn) -> Promise of a function that ends the
//       subscription; fn receives the event's payload object.
//   kopru.open(url) -> Promise: opens an http, https, mailto or tel address in
//       the default application (checked again natively).
// Events arrive through window.__norelKopruOlay(name, payloadText).
// Plus the link-click rule: a primary-button click that no handler
// cancelled, made without Meta or Alt, on a link with an address that targets
// "_blank" or is made with Ctrl or Shift, goes to the URL opener instead of
// the page when the scheme is one the opener accepts.
(anahtar, tasi) => {
  'use strict';
  const dinleyiciler = new Map();
  const hataya = (e) => new Error(e instanceof Error ? e.message : String(e));
  const gonder = (ileti) => {
    try {
      return tasi([anahtar, ...ileti]).catch((e) => { throw hataya(e); });
    } catch (e) {
      return Promise.reject(hataya(e));
    }
  };
  const kopru = Object.freeze({
    invoke(ad, args) {
      let metin;
      try {
        metin = JSON.stringify(args === undefined ? {} : args);
      } catch (e) {
        return Promise.reject(hataya(e));
      }
      if (typeof metin !== 'string') metin = '{}';
      // An answer that is not text (the engine drops a text it cannot carry)
      // is an error with a text, never a value read from `undefined`.
      return gonder(['cagir', String(ad), metin]).then((yanit) => {
        if (typeof yanit !== 'string') throw new Error('Komut yanıt vermedi.');
        return JSON.parse(yanit);
      });
    },
    listen(ad, fn) {
      if (typeof fn !== 'function') return Promise.reject(new TypeError('listen: fn bir işlev olmalı'));
      const olay = String(ad);
      let kume = dinleyiciler.get(olay);
      if (!kume) dinleyiciler.set(olay, (kume = new Set()));
      const kayit = (veri) => fn(veri);
      kume.add(kayit);
      return Promise.resolve(() => { kume.delete(kayit); });
    },
    open(url) {
      return gonder(['ac', String(url)]).then(() => undefined);
    },
  });
  Object.defineProperty(window, 'kopru', { value: kopru, enumerable: true });
  Object.defineProperty(window, '__norelKopruOlay', {
    value: (ad, metin) => {
      const kume = dinleyiciler.get(ad);
      if (!kume || kume.size === 0) return;
      const veri = JSON.parse(metin);
      for (const fn of [...kume]) {
        try { fn(veri); } catch (e) { console.error(e); }
      }
    },
  });
  const izinli = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.metaKey || e.altKey) return;
    const yol = typeof e.composedPath === 'function' ? e.composedPath() : [];
    const bag = yol.find((el) => el && (el instanceof HTMLAnchorElement || el instanceof HTMLAreaElement));
    if (!bag || !bag.href) return;
    const hedef = (bag.getAttribute('target') || '').toLowerCase();
    if (hedef !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let sema;
    try { sema = new URL(bag.href).protocol; } catch (_) { return; }
    if (!izinli.includes(sema)) return;
    e.preventDefault();
    kopru.open(bag.href).catch((hata) => console.error(hata.message));
  });
}
