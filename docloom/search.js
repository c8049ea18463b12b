(function () {
  'use strict';
  var KINDS = ['topic', 'element', 'attribute', 'value'];
  var LIMIT = 50;
  var DIGITS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  var box, list, status;
  var strings, lower, lengths, initialsOfStrings, initialsOfSentences, kinds, names, paths, keywords, sentences, sentencesLower, pathParent, pathName, order;
  var last = null;
  var shown = [];
  var selected = -1;
  var remembering = 0;

  function numbers(text) {
    var value = new Int8Array(128);
    for (var d = 0; d < 64; ++d) value[DIGITS.charCodeAt(d)] = d;
    var out = [];
    var pending = 0;
    for (var i = 0; i < text.length; ++i) {
      var v = value[text.charCodeAt(i)];
      if (v < 32) {
        pending = pending * 32 + v;
      } else {
        out.push(pending * 32 + v - 32);
        pending = 0;
      }
    }
    return out;
  }

  function load(index) {
    strings = index.strings;
    lower = strings.map(function (s) { return s.toLowerCase(); });
    lengths = strings.map(function (s) { return s.length; });
    var p = numbers(index.paths);
    pathParent = new Int32Array(p.length / 2 + 1);
    pathName = new Int32Array(p.length / 2 + 1);
    for (var i = 0; i < p.length; i += 2) {
      pathParent[i / 2 + 1] = p[i];
      pathName[i / 2 + 1] = p[i + 1];
    }
    var n = numbers(index.pages);
    var count = n.length / 3;
    kinds = new Uint8Array(count);
    names = new Int32Array(count);
    paths = new Int32Array(count);
    keywords = new Int32Array(count);
    var path = 0;
    for (var k = 0; k < count; ++k) {
      kinds[k] = n[3 * k] % 4;
      names[k] = Math.floor(n[3 * k] / 4);
      var step = n[3 * k + 1];
      path += step % 2 ? -(step + 1) / 2 : step / 2;
      paths[k] = path;
      keywords[k] = n[3 * k + 2];
    }
    sentences = count ? index.sentences.split('\n') : [];
    sentencesLower = sentences.map(function (s) { return s.toLowerCase(); });
    initialsOfStrings = Int32Array.from(lower, initials);
    initialsOfSentences = Int32Array.from(sentencesLower, initials);
    // Pages by kind, each kind in the order of the help: the order of results of one rank.
    order = new Int32Array(count);
    var at = 0;
    for (var kind = 0; kind < 4; ++kind) {
      for (var j = 0; j < count; ++j) {
        if (kinds[j] === kind) order[at++] = j;
      }
    }
  }

  function above(page) {
    var up = [];
    for (var p = paths[page]; p !== 0; p = pathParent[p]) up.unshift(strings[pathName[p]]);
    return up;
  }

  function fileOf(page) {
    var name = strings[names[page]];
    var up = above(page);
    var n = up.length;
    switch (kinds[page]) {
      case 0: return name + '___.htm';
      case 1: return up[0] + '_' + name + '__.htm';
      case 2: return up[0] + '_' + up[n - 1] + '_' + name + '_.htm';
      default: return up[0] + '_' + up[n - 2] + '_' + up[n - 1] + '_' + name + '.htm';
    }
  }

  var WORD = /[\p{L}\p{N}_]/u;
  function isWordChar(text, at) {
    var c = text.charCodeAt(at);
    if (c < 128) {
      return (c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c === 95;
    }
    return WORD.test(text.charAt(at));
  }

  // Characters in 32 groups: a to z each alone, the digits in five, all others in one.
  function group(c) {
    if (c >= 97 && c <= 122) return c - 97;
    if (c >= 48 && c <= 57) return 26 + (c - 48) % 5;
    return 31;
  }

  // The groups of the characters that begin the words of the text, one bit each: a word can
  // begin with the query only when its first character's bit is there.
  function initials(text) {
    var bits = 0;
    for (var i = 0; i < text.length; ++i) {
      if (i === 0 || !isWordChar(text, i - 1)) bits |= 1 << group(text.charCodeAt(i));
    }
    return bits;
  }

  // Whether a word of the text begins with the query.
  function startsWord(text, query) {
    for (var at = text.indexOf(query); at >= 0; at = text.indexOf(query, at + 1)) {
      if (at === 0 || !isWordChar(text, at - 1)) return true;
    }
    return false;
  }

  function normalised(text) {
    return text.trim().replace(/\s+/g, ' ').toLowerCase();
  }

  function grouped(number) {
    return String(number).replace(/\B(?=(\d{3})+$)/g, ',');
  }

  // The pages that match the query, best first, at most LIMIT of them; all holds every page
  // that matches, in the order they are looked at.
  function find(query, from) {
    var exact = [], start = [], byKeyword = [], byWord = [], all = [];
    var first = group(query.charCodeAt(0));
    var bit = 1 << first;
    // A single letter: its bit alone tells.
    var sure = query.length === 1 && first < 26;
    for (var k = 0; k < from.length; ++k) {
      var page = from[k];
      var name = lower[names[page]];
      if (name.startsWith(query)) {
        (name.length === query.length ? exact : start).push(page);
      } else if ((initialsOfStrings[keywords[page]] & bit) && (sure || startsWord(lower[keywords[page]], query))) {
        byKeyword.push(page);
      } else if ((initialsOfSentences[page] & bit) && (sure || startsWord(sentencesLower[page], query))) {
        byWord.push(page);
      } else {
        continue;
      }
      all.push(page);
    }
    var best = exact.slice(0, LIMIT);
    best = best.concat(shortestFirst(start, LIMIT - best.length));
    best = best.concat(byKeyword.slice(0, LIMIT - best.length));
    best = best.concat(byWord.slice(0, LIMIT - best.length));
    return {query: query, all: all, best: best};
  }

  // The first of the pages (by kind, each kind in the order of the help) when each kind's
  // shorter names go first.
  function shortestFirst(pages, count) {
    var out = [];
    for (var k = 0; k < pages.length && out.length < count;) {
      var kind = kinds[pages[k]];
      var byLength = [];
      for (; k < pages.length && kinds[pages[k]] === kind; ++k) {
        var length = lengths[names[pages[k]]];
        (byLength[length] || (byLength[length] = [])).push(pages[k]);
      }
      for (var n = 0; n < byLength.length && out.length < count; ++n) {
        if (byLength[n]) out = out.concat(byLength[n].slice(0, count - out.length));
      }
    }
    return out;
  }

  // The searches for the texts that lead to the one in the box, each the shorter one's
  // longer: typing on narrows the last one, taking characters away goes back to an earlier.
  var trail = [];

  function search(text) {
    var query = normalised(text);
    while (trail.length && !query.startsWith(trail[trail.length - 1].query)) trail.pop();
    var found = query === '' ? null : trail[trail.length - 1];
    if (found && found.query !== query) found = null;
    if (query !== '' && !found) {
      found = find(query, trail.length ? trail[trail.length - 1].all : order);
      trail.push(found);
    }
    if (found === last && last !== null) return;
    last = found;
    show(found ? found.best : [], found ? found.all.length : 0);
  }

  function show(pages, total) {
    select(-1);
    var fragment = document.createDocumentFragment();
    // Each result is an option of the list box, and a link to its page: the whole result, so
    // that a screen reader tells all of it when the option is chosen.
    pages.forEach(function (page, k) {
      var item = document.createElement('li');
      item.setAttribute('role', 'none');
      item.setAttribute('data-kind', KINDS[kinds[page]]);
      var link = document.createElement('a');
      var file = fileOf(page);
      link.id = 'searchResult' + k;
      link.setAttribute('role', 'option');
      link.setAttribute('aria-selected', 'false');
      link.setAttribute('tabindex', '-1');
      link.setAttribute('href', encodeURIComponent(file));
      link.appendChild(document.createTextNode(strings[names[page]] || file));
      var where = document.createElement('span');
      where.className = 'searchWhere';
      var up = above(page);
      where.textContent = ' ' + KINDS[kinds[page]] + (up.length ? ' in ' + up.join(' \u203a ') : '');
      link.appendChild(where);
      if (sentences[page]) {
        var sentence = document.createElement('span');
        sentence.className = 'searchSentence';
        sentence.textContent = ' ' + sentences[page];
        link.appendChild(sentence);
      }
      item.appendChild(link);
      fragment.appendChild(item);
    });
    list.replaceChildren(fragment);
    list.hidden = pages.length === 0;
    if (box) box.setAttribute('aria-expanded', pages.length ? 'true' : 'false');
    shown = Array.prototype.slice.call(list.children);
    if (status) {
      status.textContent = last === null ? ''
        : total === 0 ? 'No page found.'
        : total === 1 ? '1 page found.'
        : total <= LIMIT ? grouped(total) + ' pages found.'
        : grouped(total) + ' pages found; the first ' + LIMIT + ' are shown.';
    }
  }

  function optionOf(item) {
    return item.querySelector('[role="option"]');
  }

  function select(k) {
    if (selected >= 0 && shown[selected]) {
      shown[selected].classList.remove('selected');
      optionOf(shown[selected]).setAttribute('aria-selected', 'false');
    }
    selected = k;
    if (k >= 0) {
      var option = optionOf(shown[k]);
      shown[k].classList.add('selected');
      option.setAttribute('aria-selected', 'true');
      shown[k].scrollIntoView({block: 'nearest'});
      box.setAttribute('aria-activedescendant', option.id);
    } else if (box) {
      box.removeAttribute('aria-activedescendant');
    }
  }

  // The text goes into the page's address, so that Back from a result shows the search again
  // (the box keeps no text of its own, lest the browser offer earlier ones over the results).
  function remember(later) {
    clearTimeout(remembering);
    var save = function () {
      try {
        history.replaceState(history.state, '', box.value ? '?q=' + encodeURIComponent(box.value) : location.pathname);
      } catch (error) {
        // a browser that refuses it only loses the text on the way back
      }
    };
    if (later) {
      remembering = setTimeout(save, 300);
    } else {
      save();
    }
  }

  function onKey(event) {
    if (event.isComposing || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
      if (shown.length) {
        var k = selected + (event.key === 'ArrowDown' ? 1 : -1);
        select(Math.max(-1, Math.min(shown.length - 1, k)));
      }
      event.preventDefault();
    } else if (event.key === 'Enter') {
      var item = shown[selected >= 0 ? selected : 0];
      if (item) item.querySelector('a').click();
      event.preventDefault();
    } else if (event.key === 'Escape' && box.value !== '') {
      box.value = '';
      search('');
      remember(true);
      event.preventDefault();
    }
  }

  function start() {
    box = document.getElementById('searchBox');
    list = document.getElementById('searchResults');
    status = document.getElementById('searchStatus');
    if (!list) return;
    if (!window.helpSearchIndex) {
      if (status) status.textContent = 'The search index searchindex.js could not be read.';
      return;
    }
    load(window.helpSearchIndex);
    // The first search runs far slower than the next ones until the browser has compiled it;
    // that happens here rather than on the first key.
    find('e', order);
    find('a', order);
    if (!box) return;
    box.addEventListener('input', function () {
      search(box.value);
      remember(true);
    });
    box.addEventListener('keydown', onKey);
    list.addEventListener('click', function () { remember(false); });
    // Back from a page, the browser may give the box its text again.
    window.addEventListener('pageshow', function () { search(box.value); });
    var asked = new URLSearchParams(location.search).get('q');
    if (asked !== null && box.value === '') box.value = asked;
    search(box.value);
  }

  if (document.getElementById('searchBox') || document.readyState !== 'loading') {
    start();
  } else {
    document.addEventListener('DOMContentLoaded', start);
  }
})();
