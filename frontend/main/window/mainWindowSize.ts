// The main window's size, apart so the page's first script can read it without the window services.
export const MAIN_WINDOW_SIZE = { width: 1280, height: 800, minWidth: 960, minHeight: 600 } as const;
