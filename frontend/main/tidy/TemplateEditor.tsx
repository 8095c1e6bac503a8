// The dialog that makes or changes a template: name, optional destination with document
// reading, optional master folder, and the destination folders (typed, imported from a folder
// tree through a picker or by dropping it on the editor).
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Folder, FolderInput, FolderOpen, Plus, X } from "lucide-react";
import { Button, makeId, mergeClassNames, useLocale, type Language } from "../../appShell";
import * as dialog from "../../appShell/services/dialog";
import * as fs from "../../appShell/services/fs";
import { getCurrentWindow, type DragDropEvent } from "../../appShell/services/window";
import { Modal } from "../kit/Modal";
import { SegmentedControl } from "../kit/SegmentedControl";
import { TextInput } from "../kit/TextInput";
import { shortenHomePath } from "../shared/paths";
import {
  addExtension,
  addFamily,
  addFolder,
  addSubfolder,
  canSave,
  missingForSave,
  deleteRule,
  draftFromTemplate,
  isCatchAllTopRule,
  removeExtension,
  renameRule,
  setDateMode,
  setFileType,
  templateFromDraft,
  validateRules,
  type EditorDraft,
  type EditorRule,
} from "./editorModel";
import { rulesFromFolderTree, scanFolderTree } from "./folderImport";
import { RuleRow } from "./RuleRow";
import type { TidyTemplate } from "./types";

export interface TemplateEditorProps {
  mode: "create" | "edit";
  initialPreset?: TidyTemplate | null;
  onSave: (template: TidyTemplate) => void;
  onCancel: () => void;
  currentLanguage: Language;
}

type DropState = "none" | "window" | "zone";
interface ImportStatus {
  text: string;
  tone: "success" | "warning";
}

const ruleName = (r: EditorRule, language: Language) =>
  typeof r.folderName === "string" ? r.folderName : r.folderName[language] || r.folderName.fr || "";

export function TemplateEditor({ mode, initialPreset, onSave, onCancel, currentLanguage: language }: TemplateEditorProps) {
  const { t } = useLocale();
  const [draft, setDraft] = useState<EditorDraft>(() => draftFromTemplate(initialPreset, language));
  const [expanded, setExpanded] = useState<string | null>(() => draft.rules[0]?.id ?? null);
  const [drop, setDrop] = useState<DropState>("none");
  const [importing, setImporting] = useState(false);
  const [status, setStatus] = useState<ImportStatus | null>(null);
  const zoneRef = useRef<HTMLDivElement>(null);
  const rulesRef = useRef(draft.rules);
  rulesRef.current = draft.rules;

  const check = useMemo(() => validateRules(draft.rules, language, t), [draft.rules, language, t]);
  const patch = (change: Partial<EditorDraft>) => setDraft((d) => ({ ...d, ...change }));
  const setRules = (rules: EditorRule[]) => setDraft((d) => ({ ...d, rules }));

  const importFolder = useCallback(
    async (path: string) => {
      try {
        const info = await fs.stat(path);
        if (!info.isDirectory) {
          setStatus({ text: t("rgImportNotFolder"), tone: "warning" });
          return;
        }
        setImporting(true);
        const tree = await scanFolderTree(path);
        const current = rulesRef.current;
        const result = rulesFromFolderTree(
          tree,
          {
            topNames: current.filter((r) => !r.parentId).map((r) => ruleName(r, language)),
            othersTaken: current.some((r) => isCatchAllTopRule(r, language)),
          },
          makeId,
        );
        if (result.added === 0) {
          setStatus({ text: t(result.skipped > 0 ? "rgImportAlready" : "rgImportNothing"), tone: "warning" });
          return;
        }
        const all = [...current, ...result.rules];
        const needsType = result.rules.find(
          (r) => !r.parentId && !r.isOthers && r.extensions.length === 0 && !result.rules.some((s) => s.parentId === r.id),
        );
        setDraft((d) => ({ ...d, rules: all, name: d.name.trim() === "" ? tree.name : d.name }));
        setExpanded((needsType ?? result.rules[0]).id);
        setStatus({
          text: t(result.added === 1 ? "rgImportDoneOne" : "rgImportDoneMany", { n: result.added, name: tree.name }),
          tone: "success",
        });
      } catch (error) {
        console.error("Reprise du dossier impossible :", error);
        setStatus({ text: t("rgImportFailed"), tone: "warning" });
      } finally {
        setImporting(false);
      }
    },
    [language, t],
  );

  // Folders dropped from the file manager onto the zone are imported.
  const importRef = useRef(importFolder);
  importRef.current = importFolder;
  useEffect(() => {
    let stop: (() => void) | undefined;
    let closed = false;
    const inside = (pos: { x: number; y: number }) => {
      const box = zoneRef.current?.getBoundingClientRect();
      if (!box) return false;
      const ratio = window.devicePixelRatio || 1;
      const x = pos.x / ratio;
      const y = pos.y / ratio;
      return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
    };
    const onEvent = (event: DragDropEvent) => {
      if (event.type === "leave") return setDrop("none");
      if (event.type === "drop") {
        setDrop("none");
        if (inside(event.position) && event.paths[0]) void importRef.current(event.paths[0]);
        return;
      }
      setDrop(inside(event.position) ? "zone" : "window");
    };
    getCurrentWindow()
      .onDragDropEvent(onEvent)
      .then((unlisten) => (closed ? unlisten() : (stop = unlisten)))
      .catch((error) => console.error("Glisser-déposer indisponible :", error));
    return () => {
      closed = true;
      stop?.();
    };
  }, []);

  const pickImport = async () => {
    const picked = await dialog.open({ directory: true, multiple: false, title: t("rgImportPickTitle") }).catch(() => null);
    if (typeof picked === "string" && picked) await importFolder(picked);
  };
  const pickDestination = async () => {
    const picked = await dialog.open({ directory: true, multiple: false, title: t("rgDestRootPickTitle") }).catch(() => null);
    if (typeof picked === "string" && picked) patch({ destinationRoot: picked });
  };
  const addTopFolder = () => {
    const { rules, id } = addFolder(draft.rules);
    setRules(rules);
    setExpanded(id);
  };
  const save = () => {
    if (!canSave(draft, check)) return;
    onSave(templateFromDraft(draft, language, t("rgOthers")));
  };

  const showZone = draft.rules.length === 0 || drop !== "none";
  const tops = draft.rules.filter((r) => !r.parentId);

  return (
    <Modal
      title={t(mode === "edit" ? "rgTemplateModalEdit" : "rgTemplateModalNew")}
      subtitle={t("rgTemplateModalSub")}
      onClose={onCancel}
      widthClass="max-w-[620px]"
      footer={
        <>
          <span role="status" className={mergeClassNames("mr-auto text-xs", check.message ? "text-warning" : "text-muted-foreground")}>
            {check.message ?? missingForSave(draft, t)}
          </span>
          <Button variant="outline" onClick={onCancel}>
            {t("cancel")}
          </Button>
          <Button onClick={save} disabled={!canSave(draft, check)}>
            {t(mode === "edit" ? "rgSave" : "rgCreateTemplate")}
          </Button>
        </>
      }
    >
      <div className="flex flex-col gap-4">
        <label className="flex flex-col gap-1 text-xs font-medium text-muted-foreground">
          {t("presetName")}
          <TextInput value={draft.name} placeholder={t("rgTemplateNamePh")} onChange={(e) => patch({ name: e.target.value })} />
        </label>

        <section className="flex flex-col gap-1.5">
          <span className="text-xs font-medium text-muted-foreground">{t("rgDestRoot")}</span>
          <div className="flex items-center gap-2">
            <Button variant="outline" size="sm" onClick={() => void pickDestination()} className="min-w-0 justify-start">
              <FolderOpen size={14} aria-hidden="true" />
              <span className="truncate">{draft.destinationRoot ? shortenHomePath(draft.destinationRoot) : t("rgDestRootPick")}</span>
            </Button>
            {draft.destinationRoot ? (
              <Button variant="ghost" size="icon" title={t("rgDestRootClear")} aria-label={t("rgDestRootClear")} onClick={() => patch({ destinationRoot: "" })}>
                <X size={14} aria-hidden="true" />
              </Button>
            ) : null}
          </div>
          <p className="text-2xs text-muted-foreground">{t("rgDestRootHint")}</p>
          {draft.destinationRoot ? (
            <div className="flex flex-col gap-2 rounded-lg border border-border p-3">
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={draft.readingOn} onChange={(e) => patch({ readingOn: e.target.checked })} />
                {t("rgReadingOn")}
              </label>
              <p className="text-2xs text-muted-foreground">{t("rgReadingHint")}</p>
              {draft.readingOn ? (
                <>
                  <span className="text-xs text-muted-foreground">{t("rgReadingSub")}</span>
                  <SegmentedControl
                    value={draft.subfolderBy}
                    options={[
                      { value: "group", label: t("rgReadingSubGroup") },
                      { value: "type", label: t("rgReadingSubType") },
                      { value: "none", label: t("rgReadingSubNone") },
                    ]}
                    onChange={(subfolderBy) => patch({ subfolderBy })}
                  />
                  <label className="flex items-center gap-2 text-sm">
                    <input type="checkbox" checked={draft.rename} onChange={(e) => patch({ rename: e.target.checked })} />
                    {t("rgReadingRename")}
                  </label>
                  <label className="flex items-center gap-2 text-sm">
                    <input type="checkbox" checked={draft.ai} onChange={(e) => patch({ ai: e.target.checked })} />
                    {t("rgReadingAI")}
                  </label>
                  <p className="text-2xs text-muted-foreground">{t("rgReadingAIHint")}</p>
                </>
              ) : null}
            </div>
          ) : null}
        </section>

        <section className="flex flex-col gap-1.5">
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" checked={draft.masterOn} onChange={(e) => patch({ masterOn: e.target.checked })} />
            {t("rgMasterFolder")}
          </label>
          {draft.masterOn ? (
            <TextInput value={draft.masterFolder} placeholder={t("rgMasterFolderPh")} onChange={(e) => patch({ masterFolder: e.target.value })} />
          ) : null}
        </section>

        <section className="flex flex-col gap-2">
          <div className="flex items-center justify-between gap-2">
            <span className="text-xs font-semibold text-foreground">{t("rgDestinations")}</span>
            <div className="flex gap-2">
              <Button variant="outline" size="xs" title={t("rgImportHint")} disabled={importing} onClick={() => void pickImport()}>
                <FolderInput size={13} aria-hidden="true" />
                {t("rgImportFolder")}
              </Button>
              <Button variant="outline" size="xs" onClick={addTopFolder}>
                <Plus size={13} aria-hidden="true" />
                {t("rgAddFolder")}
              </Button>
            </div>
          </div>
          {status ? (
            <p data-testid="import-status" className={mergeClassNames("text-xs", status.tone === "success" ? "text-success" : "text-warning")}>
              {status.text}
            </p>
          ) : null}
          {showZone ? (
            <div
              ref={zoneRef}
              data-testid="drop-zone"
              data-drop={drop}
              role="button"
              tabIndex={0}
              onClick={addTopFolder}
              onKeyDown={(e) => (e.key === "Enter" || e.key === " ") && (e.preventDefault(), addTopFolder())}
              className={mergeClassNames(
                "flex flex-col items-center justify-center gap-1 rounded-xl border-2 border-dashed px-4 py-6 text-center",
                drop === "zone" ? "border-primary bg-primary/5" : "border-border",
              )}
            >
              <Folder size={22} className="text-muted-foreground" aria-hidden="true" />
              <span className="text-sm font-medium">{t(drop === "none" ? "rgNoFolders" : "rgImportDrop")}</span>
              <span className="text-2xs text-muted-foreground">{t(drop === "none" ? "rgImportEmptyHint" : "rgImportDropHint")}</span>
            </div>
          ) : null}
          {tops.map((top) => (
            <div key={top.id} className="flex flex-col gap-1.5">
              {[top, ...draft.rules.filter((r) => r.parentId === top.id)].map((rule) => (
                <RuleRow
                  key={rule.id}
                  rule={rule}
                  rules={draft.rules}
                  language={language}
                  t={t}
                  expanded={expanded === rule.id}
                  onToggle={() => setExpanded((id) => (id === rule.id ? null : rule.id))}
                  onRename={(name) => setRules(renameRule(draft.rules, rule.id, name))}
                  onFileType={(choice) => setRules(setFileType(draft.rules, rule.id, choice, t("rgOthers"), language))}
                  onAddFamily={(family) => setRules(addFamily(draft.rules, rule.id, family))}
                  onAddExtension={(typed) => setRules(addExtension(draft.rules, rule.id, typed))}
                  onRemoveExtension={(ext) => setRules(removeExtension(draft.rules, rule.id, ext))}
                  onDateMode={(dateMode) => setRules(setDateMode(draft.rules, rule.id, dateMode))}
                  onDelete={() => setRules(deleteRule(draft.rules, rule.id))}
                />
              ))}
              {!isCatchAllTopRule(top, language) ? (
                <button
                  type="button"
                  className="ml-6 flex w-fit items-center gap-1 text-xs text-muted-foreground hover:text-foreground"
                  onClick={() => {
                    const { rules, id } = addSubfolder(draft.rules, top.id);
                    setRules(rules);
                    setExpanded(id);
                  }}
                >
                  <Plus size={12} aria-hidden="true" />
                  {t("rgAddSubfolder")}
                </button>
              ) : null}
            </div>
          ))}
        </section>
      </div>
    </Modal>
  );
}
