// Where the picture goes: whole numbers of device pixels in the page, fitted and smoothed in a
// view narrower than the picture, full screen filled or of the picture's aspect.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pictureBox } from '../../../runtime/frontends/web/page/layout.js';

const picture = { width: 640, height: 400 };
const inPage = { fullScreen: false, keepAspect: false, smooth: false };
const stretched = { fullScreen: true, keepAspect: false, smooth: false };
const aspectKept = { fullScreen: true, keepAspect: true, smooth: true };
const aspectKeptSharp = { fullScreen: true, keepAspect: true, smooth: false };

test('the picture\'s box for each view, setting and device scale', () => {
  const cases = [
    // what, view (CSS px), setting, device scale, box (CSS px), smoothed
    ['1x exactly', [640, 400], inPage, 1, [0, 0, 640, 400], false],
    ['the tests\' 800 x 500 (1.25x): 1x, centred', [800, 500], inPage, 1, [80, 50, 640, 400], false],
    ['1.5x: 1x, not 2x', [960, 600], inPage, 1, [160, 100, 640, 400], false],
    ['a pixel short of 2x: 1x', [1279, 799], inPage, 1, [319, 199, 640, 400], false],
    ['2x wide, a pixel short of 2x tall: 1x', [1280, 799], inPage, 1, [320, 199, 640, 400], false],
    ['2x exactly', [1280, 800], inPage, 1, [0, 0, 1280, 800], false],
    ['2.9x: 2x', [1856, 1160], inPage, 1, [288, 180, 1280, 800], false],
    ['wide and short: the height decides', [3000, 850], inPage, 1, [860, 25, 1280, 800], false],
    ['1920 x 1200: 3x', [1920, 1200], inPage, 1, [0, 0, 1920, 1200], false],
    // 125 % and 150 %: 2 and 3 screen pixels a picture pixel, never 2.5
    ['125 %, 1280 x 800: 2 device pixels', [1280, 800], inPage, 1.25, [128, 80, 1024, 640], false],
    ['150 %, 1280 x 800: 3 device pixels', [1280, 800], inPage, 1.5, [0, 0, 1280, 800], false],
    ['125 %, 800 x 500: 1 device pixel', [800, 500], inPage, 1.25, [144, 89.6, 512, 320], false],
    ['150 %, 1001 x 700: 2 device pixels, an odd margin on a device pixel', [1001, 700], inPage, 1.5,
      [110 / 1.5, 125 / 1.5, 1280 / 1.5, 800 / 1.5], false],
    ['a retina screen: 2 device pixels, 640 CSS', [800, 500], inPage, 2, [80, 50, 640, 400], false],
    // narrower than the picture at 1x: the width fits, smoothed
    ['a phone in portrait, 390 wide at 3x', [390, 844], inPage, 3, [0, 300, 390, 243.66666666666666], true],
    ['320 x 200 at 1x: half size', [320, 200], inPage, 1, [0, 0, 320, 200], true],
    ['stretched: the whole view', [1366, 768], stretched, 1, [0, 0, 1366, 768], false],
    ['stretched in a small view', [300, 500], stretched, 1, [0, 0, 300, 500], false],
    ['aspect kept, wide view: the height fills', [1920, 1080], aspectKept, 1, [96, 0, 1728, 1080], true],
    ['aspect kept, 1366 x 768: rounded down', [1366, 768], aspectKeptSharp, 1, [69, 0, 1228, 768], false],
    ['aspect kept, tall view: the width fills', [1000, 1000], aspectKept, 1, [0, 187, 1000, 625], true],
  ];
  for (const [what, [width, height], setting, scale, [left, top, w, h], smooth] of cases)
    assert.deepEqual(pictureBox({ width, height }, picture, setting, scale),
      { left, top, width: w, height: h, smooth }, what);
});

test('edges and sizes are whole device pixels at any scale', () => {
  for (const scale of [1, 1.1, 1.25, 1.5, 1.75, 2, 2.625, 3])
    for (const [width, height] of [[390, 844], [844, 390], [777, 555], [1366, 768], [1001, 701]])
      for (const setting of [inPage, stretched, aspectKept]) {
        const box = pictureBox({ width, height }, picture, setting, scale);
        for (const side of ['left', 'top', 'width', 'height']) {
          const device = box[side] * scale;
          assert.ok(Math.abs(device - Math.round(device)) < 1e-6, `${side} ${box[side]} at ${scale}`);
        }
        assert.ok(box.left + box.width <= width + 1e-6 && box.top + box.height <= height + 1e-6);
      }
});

test('the scale follows the picture, not a fixed 640 x 400', () => {
  assert.deepEqual(pictureBox({ width: 1000, height: 1000 }, { width: 320, height: 200 }, inPage),
    { left: 20, top: 200, width: 960, height: 600, smooth: false });
});
