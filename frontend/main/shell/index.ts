// The main window's building blocks.
export { Modal, type ModalProps } from "./Modal";
export { ConfirmDialog, normalizeConfirmMessage, type ConfirmDialogProps } from "./ConfirmDialog";
export { CONFIRM_SKIP_KEY, readSkippedConfirmations, shouldConfirm, skipConfirmation, resetConfirmations } from "./confirmStore";
export { Toast, toastClosesByItself, type ToastAction, type ToastProps } from "./Toast";
export { CategoryDialog, type CategoryDialogProps, type CategoryFolderPath } from "./CategoryDialog";
export {
  SettingsSection,
  SettingsRow,
  PageFrame,
  PageHeader,
  QuitButton,
  type SettingsSectionProps,
  type SettingsRowProps,
  type PageFrameProps,
  type PageHeaderProps,
  type QuitButtonProps,
} from "./layout";
export { Stepper, type StepperProps } from "./Stepper";
export { Switch, type SwitchProps } from "./Switch";
export { SegmentedControl, type SegmentedControlProps, type SegmentedOption } from "./SegmentedControl";
export { TextInput, type TextInputProps } from "./TextInput";
export { DeleteButton, type DeleteButtonProps } from "./DeleteButton";
export { ICON_CHOICES, DIALOG_ICON_NAMES, SIDEBAR_ICONS, SIDEBAR_ICON_SIZE, iconChoice, sidebarIcon, type IconChoice } from "./icons";
export {
  CATEGORY_COLORS,
  CARD_CLASS,
  AI_BUTTON_CLASS,
  DEFAULT_CATEGORY_COLOR,
  DEFAULT_CATEGORY_ICON,
  type CategoryColor,
} from "./constants";
export { moveFileSafe, openUrl } from "./nativeWrappers";
export { shortenHomePath, lastPathSegment } from "./paths";
export { Sidebar, type SidebarProps, type SidebarVariant } from "./Sidebar";
export { sidebarDisplayOrder, filterSidebarItems, reorderAfterDrop, SIDEBAR_SEARCH_THRESHOLD, type SidebarEntry } from "./sidebarOrder";
export { FolderTree, type FolderTreeProps } from "./FolderTree";
export { TitleBar, type TitleBarProps, type AppMode } from "./TitleBar";
export { UpdatePrompt } from "./UpdatePrompt";
export { isDesktopShell, showMainWindow, hideMainWindow, revealMainWindowAtStart, interceptWindowClose } from "./windowHelpers";
export { setQuitGuard, runQuitGuard, quitApp, quitAppNow, createTidyQuitGuard, quitWhenIdle, type QuitGuard } from "./quit";
export {
  checkForUpdate,
  installUpdate,
  downloadPercent,
  APP_VERSION,
  UPDATE_PROMPT_DELAY_MS,
  UPDATE_INSTALL_DELAY_MS,
  UPDATE_CHECK_TIMEOUT_MS,
  type UpdateCheckResult,
} from "./updates";
export { updateTray, TRAY_ID, TRAY_MENU_IDS, type TrayTexts } from "./tray";
export { isAutostartEnabled, setAutostart } from "./autostart";
