// Creates or edits a Create category or a Tidy folder: name, icon, colour and, for Tidy
// folders, the folder on disk.
import { useEffect, useRef, useState } from "react";
import { ChevronRight, FolderOpen } from "lucide-react";
import { Button, mergeClassNames, useLocale } from "../../appShell";
import { CATEGORY_COLORS, DEFAULT_CATEGORY_COLOR, DEFAULT_CATEGORY_ICON } from "./constants";
import { DIALOG_ICON_NAMES, iconChoice } from "./icons";
import { Modal } from "./Modal";
import { lastPathSegment } from "../shared/paths";
import { TextInput } from "./TextInput";

export interface CategoryFolderPath {
  initial?: string;
  required?: boolean;
  /** Opens the folder picker; resolves with the chosen path or nothing. */
  onPick: () => Promise<string | null | undefined>;
}

export interface CategoryDialogProps {
  isOpen: boolean;
  title: string;
  subtitle?: string;
  confirmLabel?: string;
  initialName?: string;
  initialIcon?: string;
  initialColor?: string;
  nameLabel?: string;
  folderPath?: CategoryFolderPath;
  onConfirm: (name: string, icon: string, color: string, path?: string) => void;
  onCancel: () => void;
}

export function CategoryDialog({
  isOpen,
  title,
  subtitle,
  confirmLabel,
  initialName = "",
  initialIcon = DEFAULT_CATEGORY_ICON,
  initialColor = DEFAULT_CATEGORY_COLOR,
  nameLabel,
  folderPath,
  onConfirm,
  onCancel,
}: CategoryDialogProps) {
  const { t, language } = useLocale();
  const [name, setName] = useState(initialName);
  const [icon, setIcon] = useState(initialIcon);
  const [color, setColor] = useState(initialColor);
  const [path, setPath] = useState(folderPath?.initial ?? "");
  const typed = useRef(initialName !== "");
  const nameRef = useRef<HTMLInputElement>(null);
  const initialPath = folderPath?.initial ?? "";
  const withFolder = folderPath !== undefined;

  useEffect(() => {
    setName(initialName);
    setIcon(initialIcon);
    setColor(initialColor);
    setPath(initialPath);
    typed.current = initialName !== "";
  }, [isOpen, initialName, initialIcon, initialColor, initialPath]);

  useEffect(() => {
    if (isOpen && !withFolder) nameRef.current?.focus();
  }, [isOpen, withFolder]);

  if (!isOpen) return null;

  const canConfirm = name.trim() !== "" && !(folderPath?.required && !path);

  const confirm = () => {
    if (!canConfirm) return;
    onConfirm(name.trim(), icon, color, withFolder ? path : undefined);
    setName("");
    setIcon(DEFAULT_CATEGORY_ICON);
    setColor(DEFAULT_CATEGORY_COLOR);
    typed.current = false;
  };

  const pick = async () => {
    if (!folderPath) return;
    const chosen = await folderPath.onPick();
    if (!chosen) return;
    setPath(chosen);
    if (!typed.current || name.trim() === "") setName(lastPathSegment(chosen));
  };

  return (
    <Modal
      title={title}
      subtitle={subtitle}
      onClose={onCancel}
      footer={
        <>
          <Button variant="outline" size="sm" onClick={onCancel}>
            {t("cancel")}
          </Button>
          <Button size="sm" disabled={!canConfirm} onClick={confirm}>
            {confirmLabel ?? t("confirm")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        {withFolder ? (
          <div>
            <div className="mb-1.5 text-xs font-medium text-foreground">{t("rgFolderOnDisk")}</div>
            <button
              type="button"
              data-testid="folder-pick"
              onClick={() => void pick()}
              className={mergeClassNames(
                "flex w-full items-center gap-3 rounded-lg border px-3 py-2.5 text-left hover:bg-secondary",
                path ? "border-border" : "border-dashed border-border-strong",
              )}
            >
              <FolderOpen size={18} className="shrink-0 text-muted-foreground" aria-hidden="true" />
              <span className="min-w-0 flex-1">
                <span className="block truncate text-sm font-medium">{path ? lastPathSegment(path) : t("rgPickFolder")}</span>
                <span className="block truncate font-mono text-2xs text-muted-foreground">{path || t("rgNoFolder")}</span>
              </span>
              {path ? <span className="shrink-0 text-xs text-primary">{t("rgChangeFolder")}</span> : null}
              <ChevronRight size={16} className="shrink-0 text-muted-foreground" aria-hidden="true" />
            </button>
          </div>
        ) : null}

        <label className="block">
          <span className="mb-1.5 block text-xs font-medium text-foreground">{nameLabel ?? t("categoryName")}</span>
          <TextInput
            ref={nameRef}
            value={name}
            placeholder={t("categoryNamePlaceholder")}
            onChange={(e) => {
              typed.current = true;
              setName(e.target.value);
            }}
            onKeyDown={(e) => {
              if (e.key === "Enter") confirm();
            }}
          />
        </label>

        <div>
          <div className="mb-1.5 text-xs font-medium text-foreground">{t("appearance")}</div>
          <div className="flex flex-col gap-3 rounded-lg bg-secondary/60 p-3">
            <div className="flex items-center gap-3">
              <span className="w-14 shrink-0 text-xs text-muted-foreground">{t("icon")}</span>
              <div className="flex flex-wrap gap-1.5">
                {DIALOG_ICON_NAMES.map((iconName) => {
                  const choice = iconChoice(iconName);
                  if (!choice) return null;
                  const Icon = choice.icon;
                  const chosen = icon === iconName;
                  return (
                    <button
                      key={iconName}
                      type="button"
                      aria-pressed={chosen}
                      title={choice[language]}
                      aria-label={choice[language]}
                      onClick={() => setIcon(iconName)}
                      style={chosen ? { color } : undefined}
                      className={mergeClassNames(
                        "flex h-8 w-8 items-center justify-center rounded-lg text-muted-foreground hover:bg-card",
                        chosen && "border border-border bg-card shadow-sm",
                      )}
                    >
                      <Icon size={16} aria-hidden="true" />
                    </button>
                  );
                })}
              </div>
            </div>
            <div className="flex items-center gap-3">
              <span className="w-14 shrink-0 text-xs text-muted-foreground">{t("color")}</span>
              <div className="flex flex-wrap gap-2">
                {CATEGORY_COLORS.map((c) => {
                  const chosen = color === c.value;
                  return (
                    <button
                      key={c.value}
                      type="button"
                      aria-pressed={chosen}
                      title={c[language]}
                      aria-label={c[language]}
                      onClick={() => setColor(c.value)}
                      style={{ backgroundColor: c.value }}
                      className={mergeClassNames(
                        "h-5 w-5 rounded-full",
                        chosen && "ring-2 ring-foreground/60 ring-offset-2 ring-offset-secondary",
                      )}
                    />
                  );
                })}
              </div>
            </div>
          </div>
        </div>
      </div>
    </Modal>
  );
}
