// Where the picture goes: the page keeps whole-number scales, full screen fills or keeps aspect.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { pictureSize } from '../../../runtime/frontends/web/page/layout.js';

const picture = { width: 640, height: 400 };
const inPage = { fullScreen: false, keepAspect: false, smooth: false };
const stretched = { fullScreen: true, keepAspect: false, smooth: false };
const aspectKept = { fullScreen: true, keepAspect: true, smooth: true };

test('the picture size for each view and setting', () => {
  const cases = [
    // what, view, setting, picture size
    ['1x exactly', [640, 400], inPage, [640, 400]],
    ['smaller than the picture: still 1x', [320, 200], inPage, [640, 400]],
    ['the tests\' 800 x 500 (1.25x): 1x', [800, 500], inPage, [640, 400]],
    ['1.5x: 1x, not 2x', [960, 600], inPage, [640, 400]],
    ['a pixel short of 2x: 1x', [1279, 799], inPage, [640, 400]],
    ['2x wide, a pixel short of 2x tall: 1x', [1280, 799], inPage, [640, 400]],
    ['2x exactly', [1280, 800], inPage, [1280, 800]],
    ['2.9x: 2x', [1856, 1160], inPage, [1280, 800]],
    ['wide and short: the height decides', [3000, 850], inPage, [1280, 800]],
    ['narrow and tall: the width decides', [1300, 3000], inPage, [1280, 800]],
    ['1920 x 1200: 3x', [1920, 1200], inPage, [1920, 1200]],
    ['stretched: the whole view', [1366, 768], stretched, [1366, 768]],
    ['stretched in a small view', [300, 500], stretched, [300, 500]],
    ['aspect kept, wide view: the height fills', [1920, 1080], aspectKept, [1728, 1080]],
    ['aspect kept, 1366 x 768: rounded down', [1366, 768], aspectKept, [1228, 768]],
    ['aspect kept, tall view: the width fills', [1000, 1000], aspectKept, [1000, 625]],
  ];
  for (const [what, [width, height], setting, [w, h]] of cases)
    assert.deepEqual(pictureSize({ width, height }, picture, setting), { width: w, height: h }, what);
});

test('the scale follows the picture, not a fixed 640 x 400', () => {
  assert.deepEqual(pictureSize({ width: 1000, height: 1000 }, { width: 320, height: 200 }, inPage),
    { width: 960, height: 600 });
});
