// SPDX-License-Identifier: Zlib
// Tavlo's replacements for entries of emscripten's SDL 1.2 library that draw, load or sound
// otherwise than SDL does on the desktop, and the page's hooks into presenting, the cursor and
// full screen. Linked with --js-library; each entry here replaces the library's own.
/* global PATH_FS, Browser, _SDL_LockSurface, _SDL_FreeRW, _Mix_HaltChannel, tavloFrame */
/* global HEAPU8 */
/* global _tavlo_sdl_image_load, _tavlo_sdl_play_channel, _tavlo_sdl_init */
/* global _tavlo_sdl_open_audio, _tavlo_sdl_set_video_mode */
// (the library's own functions and objects, which the entries below name in their __deps)
var sdlPlayChannel = LibraryManager.library.Mix_PlayChannel;
var sdlImageLoad = LibraryManager.library.IMG_Load_RW;
var sdlInit = LibraryManager.library.SDL_Init;
var sdlOpenAudio = LibraryManager.library.Mix_OpenAudio;
var sdlSetVideoMode = LibraryManager.library.SDL_SetVideoMode;

mergeInto(LibraryManager.library, {
  // The library listens for the page's unload only to pass it on as an event, which the game
  // never reads; a page with an unload listener is never kept for the browser's back and
  // forward buttons, and browsers are retiring the event. Its listener is never added.
  tavlo_sdl_init: sdlInit,
  tavlo_sdl_init__deps: ['$zeroMemory'],
  SDL_Init__deps: ['tavlo_sdl_init'],
  SDL_Init: function(initFlags) {
    window.addEventListener = function(type) {
      if (type !== 'unload') EventTarget.prototype.addEventListener.apply(this, arguments);
    };
    try {
      return _tavlo_sdl_init(initFlags);
    } finally {
      delete window.addEventListener;
    }
  },

  // Making the browser's audio context is the longest step of the game's start-up, and the
  // context could not play before the player's first click, tap or key anyway. The mixer opens
  // on a stand-in that keeps the sounds to decode; the first resume (the page's, at that first
  // click, tap or key) makes the real context and decodes them.
  tavlo_sdl_open_audio: sdlOpenAudio,
  tavlo_sdl_open_audio__deps: ['$autoResumeAudioContext'],
  Mix_OpenAudio__deps: ['tavlo_sdl_open_audio'],
  Mix_OpenAudio: function(frequency, format, channels, chunksize) {
    if (!SDL.audioContext) {
      var real = null, decodes = [];
      SDL.audioContext = {
        get state() { return real ? real.state : 'suspended'; },
        decodeAudioData: function(data, done, failed) { decodes.push([data, done, failed]); },
        resume: function() {
          if (!real) {
            real = SDL.audioContext = new (window.AudioContext || window.webkitAudioContext)();
            decodes.forEach(function(d) { real.decodeAudioData(d[0], d[1], d[2]); });
          }
          return real.resume();
        }
      };
    }
    return _tavlo_sdl_open_audio(frequency, format, channels, chunksize);
  },

  // The game picks the menu entry that the pointer was over when the pass read it, after the
  // pass's events. A touch comes as a press with no move before it, so a press away from
  // where the pointer was at the end of the last pass's events ends this pass's events with the
  // pointer moved to it, and comes itself in the next pass: a tap picks the entry under the
  // finger, and a click that comes with its move picks the entry under the pointer.
  SDL_PollEvent: function(ptr) {
    var next = SDL.events[0];
    if (ptr && next && /^mouse(move|down|up)$/.test(next.type)) {
      var at = next.pageX + ',' + next.pageY;
      if (next.type === 'mousedown' && at !== SDL.tavloSeen) {
        Browser.calculateMouseEvent(next);
        SDL.tavloSeen = at;
        return 0;
      }
      SDL.tavloLast = at;
    }
    var got = SDL.pollEvent(ptr);
    if (!got) SDL.tavloSeen = SDL.tavloLast;
    return got;
  },

  // The library ignores colour keys, which leaves a black box around every sprite and glyph.
  // A surface here is a canvas that keeps no key of its own, so the key's pixels are made
  // transparent once; the game never draws into a keyed surface afterwards.
  SDL_SetColorKey: function(surf, flag, key) {
    if (!(flag & 0x00020000 /* SDL_SRCCOLORKEY in these headers */)) return 0;
    var surfData = SDL.surfaces[surf];
    var image = surfData.ctx.getImageData(0, 0, surfData.width, surfData.height);
    var pixels = new Uint32Array(image.data.buffer);
    key >>>= 0;
    for (var i = 0; i < pixels.length; i++) {
      if (pixels[i] === key) pixels[i] = 0;
    }
    surfData.ctx.putImageData(image, 0, 0);
    return 0;
  },

  // The library paints the colour through the canvas with its alpha, so colour 0 (the game's
  // black) paints nothing and the screen is never cleared. SDL writes the pixel value itself;
  // the screen has no alpha channel on the desktop, so what is written there is opaque.
  SDL_FillRect: function(surf, rect, color) {
    var surfData = SDL.surfaces[surf];
    var r = rect ? SDL.loadRect(rect) : {x: 0, y: 0, w: surfData.width, h: surfData.height};
    if (surfData.clipRect) {
      r = SDL.intersectionOfRects(surfData.clipRect, r);
      if (rect) SDL.updateRect(rect, r);
    }
    if (surf == SDL.screen) color |= 0xff000000;
    surfData.ctx.clearRect(r.x, r.y, r.w, r.h);
    surfData.ctx.fillStyle = SDL.translateColorToCSSRGBA(color);
    surfData.ctx.fillRect(r.x, r.y, r.w, r.h);
    return 0;
  },

  // The library drops every trailing empty slot, the reserved slot 0 among them, so the next
  // file stream opened gets handle 0: NULL to the game, which then finds no file.
  SDL_FreeRW: function(rwopsID) {
    SDL.rwops[rwopsID] = null;
    while (SDL.rwops.length > 1 && SDL.rwops[SDL.rwops.length - 1] === null) SDL.rwops.pop();
  },

  // The library loads only pictures the browser decoded while the data loaded, drawing each
  // from a canvas of its own into the surface. The BMPs that web/preload_bmp.js reads are left
  // undecoded then and decoded here instead, straight into the surface: one copy of the
  // pixels fewer, and none of the work before the game starts.
  tavlo_sdl_image_load: sdlImageLoad,
  tavlo_sdl_image_load__deps: ['SDL_LockSurface', 'SDL_FreeRW', '$PATH_FS'],
  IMG_Load_RW__deps: ['tavlo_sdl_image_load', 'SDL_LockSurface', 'SDL_FreeRW', '$PATH_FS', '$FS'],
  IMG_Load_RW: function(rwopsID, freeSrc) {
    var rwops = SDL.rwops[rwopsID];
    var name = rwops && rwops.filename !== undefined ? PATH_FS.resolve(rwops.filename) : null;
    var reader = Module['tavloBmp'];
    if (!name || !reader || Module['preloadedImages'][name] || !FS.analyzePath(name).exists) {
      return _tavlo_sdl_image_load(rwopsID, freeSrc);
    }
    // The file's own bytes, where the file system keeps them in one piece, rather than a copy.
    var node = FS.lookupPath(name).node;
    var bytes = ArrayBuffer.isView(node.contents) ? node.contents.subarray(0, node.usedBytes)
                                                  : FS.readFile(name);
    var at = reader.layout(bytes);
    if (!at) return _tavlo_sdl_image_load(rwopsID, freeSrc);
    var surf = SDL.makeSurface(at.width, at.rows, 0, false, 'load:' + name);
    var surfData = SDL.surfaces[surf];
    var kept = Module['tavloDecoded'][name], image, opaque;
    if (kept) {
      image = kept.image;
      opaque = kept.opaque;
      delete Module['tavloDecoded'][name];
    } else {
      image = surfData.ctx.createImageData(at.width, at.rows);
      opaque = reader.decode(bytes, at, image.data);
    }
    surfData.ctx.putImageData(image, 0, 0);
    // As the library does: the pixels are read back into memory, where the game reads them. An
    // opaque picture reads back as it was put, so its own pixels are copied there instead, which
    // saves reading the canvas (the longest part of loading the field's picture).
    var defaults = SDL.defaults, readBack = defaults.discardOnLock;
    if (opaque) {
      surfData.image = image;
      defaults.discardOnLock = true; // the lock then keeps the image and reads nothing
    }
    try {
      _SDL_LockSurface(surf);
    } finally {
      defaults.discardOnLock = readBack;
    }
    if (opaque) HEAPU8.set(image.data, surfData.buffer);
    surfData.locked--;
    if (freeSrc) _SDL_FreeRW(rwopsID);
    return surf;
  },

  // The library starts a new sound beside the one playing on the channel; the desktop mixer
  // cuts the old one off, and the game counts on it (one effect at a time on channel 0).
  tavlo_sdl_play_channel: sdlPlayChannel,
  Mix_PlayChannel__deps: ['Mix_HaltChannel', 'tavlo_sdl_play_channel'],
  Mix_PlayChannel: function(channel, id, loops) {
    if (channel >= 0 && SDL.channels[channel] && SDL.channels[channel].audio) {
      _Mix_HaltChannel(channel);
    }
    return _tavlo_sdl_play_channel(channel, id, loops);
  },

  // The game draws each frame whole, the unchanging menu and pause screen too, and a canvas
  // that is drawn into is painted and shown again, which costs the browser far more than the
  // drawing. So the screen's drawing calls are kept until the present and only then made on
  // the page's canvas, unless they are the very calls of the last present, with no picture
  // they draw from changed since: then the canvas already shows what they would draw (every
  // fill and every blit of the game writes pixels that do not depend on what is below them,
  // as its colour keys make pixels wholly clear or wholly opaque). Any other use of the
  // screen's canvas makes the kept calls first.
  $tavloFrame: {calls: [], keys: [], shown: null, changes: 0, ids: 0},
  tavlo_sdl_set_video_mode: sdlSetVideoMode,
  tavlo_sdl_set_video_mode__deps: ['$GL'],
  SDL_SetVideoMode__deps: ['tavlo_sdl_set_video_mode', '$tavloFrame'],
  SDL_SetVideoMode: function(width, height, depth, flags) {
    var screen = _tavlo_sdl_set_video_mode(width, height, depth, flags);
    if (!screen || tavloFrame.real) return screen;
    var real = tavloFrame.real = SDL.surfaces[screen].ctx;
    // Any picture drawn into, other than the screen, counts as a change.
    var proto = CanvasRenderingContext2D.prototype;
    ['drawImage', 'putImageData', 'fillRect', 'clearRect'].forEach(function(name) {
      var draw = proto[name];
      proto[name] = function() {
        if (this !== real) tavloFrame.changes++;
        return draw.apply(this, arguments);
      };
    });
    function keep(name, args, key) {
      tavloFrame.calls.push([name, args]);
      tavloFrame.keys.push(key);
    }
    var state = {fillStyle: real.fillStyle, globalAlpha: real.globalAlpha};
    SDL.surfaces[screen].ctx = new Proxy(real, {
      get: function(target, name) {
        if (name === 'drawImage') {
          return function(image) {
            if (image.tavloId === undefined) image.tavloId = ++tavloFrame.ids;
            var args = Array.prototype.slice.call(arguments);
            keep(name, args, 'd' + image.tavloId + ',' + args.slice(1).join(','));
          };
        }
        if (name === 'fillRect' || name === 'clearRect') {
          return function() {
            var args = Array.prototype.slice.call(arguments);
            keep(name, args, name[0] + args.join(','));
          };
        }
        if (name in state) return state[name];
        tavloFrame.flush();
        var value = target[name];
        return typeof value === 'function' ? value.bind(target) : value;
      },
      set: function(target, name, value) {
        if (name in state) {
          state[name] = value;
          keep('=' + name, [value], name + '=' + value);
        } else {
          tavloFrame.flush();
          target[name] = value;
        }
        return true;
      }
    });
    tavloFrame.flush = function() {
      if (!tavloFrame.calls.length) return;
      tavloFrame.make();
      tavloFrame.shown = null;
    };
    tavloFrame.make = function() {
      tavloFrame.calls.forEach(function(call) {
        if (call[0][0] === '=') real[call[0].slice(1)] = call[1][0];
        else real[call[0]].apply(real, call[1]);
      });
      tavloFrame.calls = [];
      tavloFrame.keys = [];
    };
    tavloFrame.present = function() {
      var key = [real.canvas.width, real.canvas.height, tavloFrame.changes].concat(
          tavloFrame.keys).join(';');
      if (key === tavloFrame.shown) {
        tavloFrame.calls = [];
        tavloFrame.keys = [];
      } else {
        tavloFrame.make();
        tavloFrame.shown = key;
      }
    };
    return screen;
  },

  // Drawing goes straight to the page's canvas, so the game's one present has nothing to copy
  // but the kept calls; the page is told of it (the tests and the benchmark stamp presents
  // there).
  SDL_Flip__deps: ['$tavloFrame'],
  SDL_Flip: function(surf) {
    if (tavloFrame.present) tavloFrame.present();
    if (Module['onPresent']) Module['onPresent']();
    return 0;
  },

  // The library hides the cursor only by locking the pointer in full screen; the desktop game
  // hides it over its window while play runs.
  SDL_ShowCursor: function(toggle) {
    var canvas = Module['canvas'];
    if (toggle === 0) canvas.style.cursor = 'none';
    else if (toggle === 1) canvas.style.cursor = '';
    return canvas.style.cursor === 'none' ? 0 : 1;
  },

  // Full screen through the browser's own request, made by the page, which also scales the
  // canvas to the screen.
  SDL_WM_ToggleFullScreen: function(surf) {
    if (Module['toggleFullScreen']) Module['toggleFullScreen']();
    return 1;
  },
});
