// The page's calls into the program: the exported functions page_bridge.h lists, wrapped. They
// exist once the compiled program has loaded into `module`; the page calls none before the
// program has started it.
export function programCalls(module) {
  return {
    keyEvent: ({ code, key, modifiers, locks, down }) => module.ccall('gh_key_event', null,
      ['string', 'string', 'number', 'number', 'boolean'], [code, key, modifiers, locks, down]),
    focusLost: () => module._gh_focus_lost(),
    focusGained: () => module._gh_focus_gained(),
    close: () => module._gh_close(),
    drawFrame: () => module._gh_draw_frame(),
    boxAnswered: (answer) => module._gh_box_answered(answer),
    cycleScaling: () => module._gh_cycle_scaling(),
    fullScreenLeft: () => module._gh_full_screen_left(),
    readingView: (on) => module._gh_reading_view(on),
    readingLine: (line) => module.ccall('gh_reading_line', null, ['string'], [line]),
    lookAtProgram: () => module._gh_look_at_program(),
  };
}
