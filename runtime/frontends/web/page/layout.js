// Where the picture goes in the browser window, as a plain function of plain values.

// The size in CSS pixels that a picture (the canvas) takes in a view (the browser window) under
// a screen setting. In the page, the largest whole-number scale that fits, rounded down and at
// least 1x, so that the font's pixels stay sharp (a window of 1.5x to 2x the picture gets 1x);
// in full screen the whole view, or the largest picture of the picture's aspect.
export function pictureSize(view, picture, setting) {
  const fit = Math.min(view.width / picture.width, view.height / picture.height);
  if (!setting.fullScreen) {
    const scale = Math.max(1, Math.floor(fit));
    return { width: picture.width * scale, height: picture.height * scale };
  }
  if (!setting.keepAspect) return { width: view.width, height: view.height };
  return { width: Math.floor(picture.width * fit), height: Math.floor(picture.height * fit) };
}
