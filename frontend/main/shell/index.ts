// The main window's building blocks.
export { Modal, type ModalProps } from "./kit/Modal";
export { ConfirmDialog, normalizeConfirmMessage, type ConfirmDialogProps } from "./kit/ConfirmDialog";
export { CONFIRM_SKIP_KEY, readSkippedConfirmations, shouldConfirm, skipConfirmation, resetConfirmations } from "./kit/confirmStore";
export { Toast, toastClosesByItself, type ToastAction, type ToastProps } from "./kit/Toast";
export { CategoryDialog, type CategoryDialogProps, type CategoryFolderPath } from "./sidebar/CategoryDialog";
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
} from "./kit/layout";
export { Stepper, type StepperProps } from "./kit/Stepper";
export { Switch, type SwitchProps } from "./kit/Switch";
export { SegmentedControl, type SegmentedControlProps, type SegmentedOption } from "./kit/SegmentedControl";
export { TextInput, type TextInputProps } from "./kit/TextInput";
export { DeleteButton, type DeleteButtonProps } from "./kit/DeleteButton";
export { ICON_CHOICES, DIALOG_ICON_NAMES, SIDEBAR_ICONS, SIDEBAR_ICON_SIZE, iconChoice, sidebarIcon, type IconChoice } from "./kit/icons";
export {
  CATEGORY_COLORS,
  CARD_CLASS,
  AI_BUTTON_CLASS,
  DEFAULT_CATEGORY_COLOR,
  DEFAULT_CATEGORY_ICON,
  type CategoryColor,
} from "./kit/constants";
export { moveFileSafe, openUrl } from "./root/nativeWrappers";
export { shortenHomePath, lastPathSegment } from "./root/paths";
export { Sidebar, type SidebarProps, type SidebarVariant } from "./sidebar/Sidebar";
export { sidebarDisplayOrder, filterSidebarItems, reorderAfterDrop, SIDEBAR_SEARCH_THRESHOLD, type SidebarEntry } from "./sidebar/sidebarOrder";
export { FolderTree, type FolderTreeProps } from "./kit/FolderTree";
export { TitleBar, type TitleBarProps, type AppMode } from "./window/TitleBar";
export { UpdatePrompt } from "./window/UpdatePrompt";
export { isDesktopShell, showMainWindow, hideMainWindow, revealMainWindowAtStart, interceptWindowClose } from "./window/windowHelpers";
export { setQuitGuard, runQuitGuard, quitApp, quitAppNow, createTidyQuitGuard, quitWhenIdle, type QuitGuard } from "./window/quit";
export {
  checkForUpdate,
  installUpdate,
  downloadPercent,
  APP_VERSION,
  UPDATE_PROMPT_DELAY_MS,
  UPDATE_INSTALL_DELAY_MS,
  UPDATE_CHECK_TIMEOUT_MS,
  type UpdateCheckResult,
} from "./window/updates";
export { updateTray, TRAY_ID, TRAY_MENU_IDS, type TrayTexts } from "./window/tray";
export { isAutostartEnabled, setAutostart } from "./window/autostart";
