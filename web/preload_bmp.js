// SPDX-License-Identifier: Zlib
// The game's BMP images, read here rather than by the browser. Emscripten's image preloading
// hands each file to the browser as a picture to decode and waits for it, and its SDL then
// draws that picture into a surface: about twice the bare page's whole start-up on a busy
// machine. Instead the small BMPs this reader takes stay undecoded while the data loads, and
// the game's image loading (IMG_Load_RW in sdl_fixes.js) decodes each straight into its surface
// when the game loads it; a large one is decoded here in bands of rows, one task each. Uncompressed BMPs of 16, 24 or 32 bits (with or without bit-field
// masks) are read; any other image goes to the browser as before. Like SDL and the browsers,
// an alpha channel that is zero throughout counts as opaque. Linked with --pre-js.
(function() {
  // The picture's layout, or null for a BMP this reader does not take.
  function layout(bytes) {
    var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.length < 54 || view.getUint16(0) !== 0x424d) return null; // "BM"
    var offset = view.getUint32(10, true), headerSize = view.getUint32(14, true);
    var width = view.getInt32(18, true), height = view.getInt32(22, true);
    var bpp = view.getUint16(28, true), compression = view.getUint32(30, true);
    var masks;
    if (compression === 3 && headerSize >= 40) {
      masks = [54, 58, 62].map(function(at) { return view.getUint32(at, true); });
      masks.push(headerSize >= 56 ? view.getUint32(66, true) : 0);
    } else if (compression === 0 && bpp === 32) {
      masks = [0xff0000, 0xff00, 0xff, 0];
    } else if (compression === 0 && bpp === 16) {
      masks = [0x7c00, 0x3e0, 0x1f, 0];
    } else if (!(compression === 0 && bpp === 24)) {
      return null;
    }
    if (width <= 0 || height === 0 || (bpp !== 16 && bpp !== 24 && bpp !== 32)) return null;
    var rows = Math.abs(height), stride = Math.ceil(width * bpp / 32) * 4;
    if (offset + stride * rows > bytes.length) return null;
    return {view: view, offset: offset, width: width, height: height, rows: rows, bpp: bpp,
            stride: stride, masks: masks};
  }

  // Each channel's mask as a shift and a scale to 8 bits, and where a channel is a whole byte
  // of the pixel (as in every image of the game), that byte: the large images are read while
  // the page starts, so those take the short way.
  function channelsOf(at) {
    var channels = (at.masks || [0xff0000, 0xff00, 0xff, 0]).map(function(mask) {
      var shift = 0;
      while (mask && !((mask >>> shift) & 1)) shift++;
      var max = mask ? (mask >>> 0) / Math.pow(2, shift) : 0;
      return {mask: mask >>> 0, shift: shift, max: max,
              byte: !mask ? -1 : max === 255 && shift % 8 === 0 ? shift / 8 : null};
    });
    channels.byteWise = at.bpp !== 16 && channels.every(function(ch) { return ch.byte !== null; });
    return channels;
  }

  // Writes rows FIRST to END (exclusive) of the picture of BYTES, laid out as AT says, into
  // OUT, an image's RGBA bytes. Returns whether any pixel there has an alpha other than zero.
  function decodeRows(bytes, at, channels, out, first, end) {
    var view = at.view, width = at.width, height = at.height, rows = at.rows, bpp = at.bpp;
    var step = bpp / 8, r = channels[0].byte, g = channels[1].byte, b = channels[2].byte;
    var a = channels[3].byte;
    var anyAlpha = false;
    for (var y = first; y < end; y++) {
      var from = at.offset + at.stride * (height > 0 ? rows - 1 - y : y), to = 4 * width * y;
      if (channels.byteWise) {
        for (var x = 0, p = from; x < width; x++, p += step, to += 4) {
          out[to] = bytes[p + r];
          out[to + 1] = bytes[p + g];
          out[to + 2] = bytes[p + b];
          out[to + 3] = a < 0 ? 255 : bytes[p + a];
          if (out[to + 3] && a >= 0) anyAlpha = true;
        }
        continue;
      }
      for (x = 0; x < width; x++, to += 4) {
        var value = bpp === 32 ? view.getUint32(from + 4 * x, true)
                               : view.getUint16(from + 2 * x, true);
        for (var c = 0; c < 4; c++) {
          var ch = channels[c];
          out[to + c] = ch.max ? Math.round(((value & ch.mask) >>> ch.shift) * 255 / ch.max)
                               : 255;
        }
        if (channels[3].max && out[to + 3]) anyAlpha = true;
      }
    }
    return anyAlpha;
  }

  // An alpha channel that is zero throughout counts as opaque. Returns whether every pixel is.
  function finish(channels, out, anyAlpha) {
    if (channels[3].max && !anyAlpha) {
      for (var i = 3; i < out.length; i += 4) out[i] = 255;
    }
    return !anyAlpha;
  }

  // Writes the picture of BYTES, laid out as AT says, into OUT, an image's RGBA bytes. Returns
  // whether every pixel came out opaque.
  function decode(bytes, at, out) {
    var channels = channelsOf(at);
    return finish(channels, out, decodeRows(bytes, at, channels, out, 0, at.rows));
  }

  // A large picture (the field's) takes tens of milliseconds to decode, too long for one task
  // of a page that must answer: it is decoded while the data loads, a band of rows per task,
  // and kept for the game's loading (Module.tavloDecoded: the image and whether it is opaque).
  var BAND_PIXELS = 32768;
  function decodeInBands(bytes, at, name, done) {
    var channels = channelsOf(at), image = new ImageData(at.width, at.rows);
    var band = Math.max(1, Math.floor(BAND_PIXELS / at.width)), y = 0, anyAlpha = false;
    var channel = new MessageChannel();
    channel.port1.onmessage = function() {
      var end = Math.min(at.rows, y + band);
      anyAlpha = decodeRows(bytes, at, channels, image.data, y, end) || anyAlpha;
      y = end;
      if (y < at.rows) {
        channel.port2.postMessage(0);
        return;
      }
      var opaque = finish(channels, image.data, anyAlpha);
      Module['tavloDecoded'][name] = {image: image, opaque: opaque};
      done();
    };
    channel.port2.postMessage(0);
  }

  Module['tavloBmp'] = {layout: layout, decode: decode};
  Module['tavloDecoded'] = {};

  var bmpPlugin = {
    canHandle: function(name) { return /\.bmp$/i.test(name); },
    handle: function(bytes, name, onload, onerror) {
      var at = layout(bytes);
      if (at && at.width * at.rows > BAND_PIXELS) {
        decodeInBands(bytes, at, name, function() { onload(bytes); });
        return;
      }
      if (at) {
        onload(bytes);
        return;
      }
      // The browser's own decoding, the plugin that emscripten adds after this one.
      var plugins = Module['preloadPlugins'];
      for (var i = 0; i < plugins.length; i++) {
        if (plugins[i] !== bmpPlugin && plugins[i].canHandle(name)) {
          plugins[i].handle(bytes, name, onload, onerror);
          return;
        }
      }
      onerror();
    }
  };
  Module['preloadPlugins'] = [bmpPlugin];
})();
