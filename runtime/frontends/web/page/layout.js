// Where the picture goes in the browser window, as a plain function of plain values.

// The box in CSS pixels (left, top, width, height) that a picture (the canvas) takes in a view
// (the browser window) under a screen setting, at `deviceScale` device pixels per CSS pixel,
// and whether it is smoothed.
// In the page, a view that holds the picture at 1x gets the largest whole number of device
// pixels per picture pixel that fits, so that the font's strokes stay even at 125 % or 150 %
// (where a whole CSS scale would make a pixel 1-2 or 2-3 screen pixels); a narrower view gets
// the picture fitted, smoothed, rather than cut. In full screen, the whole view or the largest
// picture of the picture's aspect. Edges fall on device pixels.
export function pictureBox(view, picture, setting, deviceScale = 1) {
  const device = (css) => Math.floor(css * deviceScale + 1e-6);
  const viewWidth = device(view.width), viewHeight = device(view.height);
  const fit = Math.min(viewWidth / picture.width, viewHeight / picture.height);
  let width, height, smooth = setting.smooth;
  if (setting.fullScreen && !setting.keepAspect) {
    [width, height] = [viewWidth, viewHeight];
  } else if (setting.fullScreen || fit < deviceScale) {
    [width, height] = [Math.floor(picture.width * fit), Math.floor(picture.height * fit)];
    smooth = smooth || !setting.fullScreen;
  } else {
    const scale = Math.floor(fit + 1e-6);
    [width, height] = [picture.width * scale, picture.height * scale];
  }
  const css = (pixels) => pixels / deviceScale;
  return {
    left: css(Math.floor((viewWidth - width) / 2)), top: css(Math.floor((viewHeight - height) / 2)),
    width: css(width), height: css(height), smooth,
  };
}
