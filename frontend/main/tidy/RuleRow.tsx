// One destination folder of the template editor: a header that expands it, then its name,
// file type, date mode and formats.
import { useState } from "react";
import { ChevronDown, ChevronRight, Folder, X } from "lucide-react";
import { mergeClassNames, type Language, type TranslateFn } from "../../appShell";
import { SegmentedControl } from "../kit/SegmentedControl";
import { TextInput } from "../kit/TextInput";
import { DeleteButton } from "../kit/DeleteButton";
import { FAMILY_LABELS, type FamilyId } from "./families";
import {
  familiesToAdd,
  isCatchAllTopRule,
  isGroupFolder,
  subRulesOf,
  type EditorRule,
  type FileTypeChoice,
} from "./editorModel";
import type { DateMode } from "./types";

export const RULE_DATE_MODES: ReadonlyArray<{ value: DateMode; key: string }> = [
  { value: "", key: "rgOptDatesNone" },
  { value: "year", key: "rgOptDatesYear" },
  { value: "month", key: "rgByMonth" },
  { value: "year-month", key: "rgOptDatesYearMonth" },
];

const TYPE_CHOICES: readonly FamilyId[] = ["images", "documents", "videos", "musique", "archives", "programmes"];

export interface RuleRowProps {
  rule: EditorRule;
  rules: readonly EditorRule[];
  language: Language;
  t: TranslateFn;
  expanded: boolean;
  onToggle: () => void;
  onRename: (name: string) => void;
  onFileType: (choice: FileTypeChoice) => void;
  onAddFamily: (family: FamilyId) => void;
  onAddExtension: (typed: string) => void;
  onRemoveExtension: (ext: string) => void;
  onDateMode: (mode: DateMode) => void;
  onDelete: () => void;
}

const nameOf = (r: EditorRule, language: Language) =>
  typeof r.folderName === "string" ? r.folderName : r.folderName[language] || r.folderName.fr || "";

export function RuleRow(p: RuleRowProps) {
  const { rule, rules, language, t } = p;
  const [typedExt, setTypedExt] = useState("");
  const catchAll = isCatchAllTopRule(rule, language);
  const group = isGroupFolder(rule, rules, language);
  const subCount = subRulesOf(rules, rule.id).length;
  const name = nameOf(rule, language);
  const title = name.trim() || (catchAll ? t("rgOthers") : t("rgUnnamedFolder"));
  const dateLabel = RULE_DATE_MODES.find((m) => m.value === rule.dateMode && m.value !== "");
  const summary = catchAll
    ? FAMILY_LABELS.autres[language]
    : group
      ? t(subCount === 1 ? "createSumSubOne" : "createSumSubMany", { n: subCount })
      : `${rule.extensions.length > 0 ? t("rgExtCount", { n: rule.extensions.length }) : t("rgNoExt")}${dateLabel ? ` · ${t(dateLabel.key)}` : ""}`;
  const othersElsewhere = rules.some((r) => r.id !== rule.id && isCatchAllTopRule(r, language));
  const typeValue: FileTypeChoice = catchAll ? "others" : (rule.extensionPreset as FileTypeChoice);
  const hasType = rule.extensionPreset !== "" || rule.extensions.length > 0;
  const parent = rule.parentId ? rules.find((r) => r.id === rule.parentId) : undefined;
  const toggleKeys = (e: React.KeyboardEvent) => {
    if (e.key === "Enter" || e.key === " ") {
      e.preventDefault();
      p.onToggle();
    }
  };

  return (
    <div className={mergeClassNames("rounded-lg border border-border bg-card", rule.parentId && "ml-6")} data-rule-id={rule.id}>
      <div
        role="button"
        tabIndex={0}
        aria-expanded={p.expanded}
        onClick={p.onToggle}
        onKeyDown={toggleKeys}
        className="flex cursor-pointer items-center gap-2 px-3 py-2"
      >
        {p.expanded ? <ChevronDown size={14} aria-hidden="true" /> : <ChevronRight size={14} aria-hidden="true" />}
        <Folder size={14} className="shrink-0 text-muted-foreground" aria-hidden="true" />
        <span className="min-w-0 flex-1 truncate text-sm font-medium">{title}</span>
        <span className="shrink-0 text-xs text-muted-foreground">{summary}</span>
        <DeleteButton
          size="sm"
          title={t("delete")}
          onClick={(e) => {
            e.stopPropagation();
            p.onDelete();
          }}
        />
      </div>
      {p.expanded ? (
        <div className="flex flex-col gap-3 border-t border-border px-3 py-3">
          <label className="flex flex-col gap-1 text-xs font-medium text-muted-foreground">
            {t(rule.parentId ? "rgSubfolderName" : "rgFolderName")}
            <span className="flex items-center gap-1.5">
              {parent ? (
                <span className="shrink-0 text-sm text-foreground">{(nameOf(parent, language).trim() || t("rgUnnamedFolder")) + " /"}</span>
              ) : null}
              <TextInput
                value={name}
                placeholder={t(catchAll ? "rgOthers" : rule.parentId ? "rgSubfolderName" : "rgFolderName")}
                onChange={(e) => p.onRename(e.target.value)}
              />
            </span>
          </label>
          <label className="flex flex-col gap-1 text-xs font-medium text-muted-foreground">
            {t("rgFileTypeLabel")}
            <select
              className="h-9 rounded-lg border border-border bg-card px-2 text-sm text-foreground"
              value={typeValue}
              onChange={(e) => p.onFileType(e.target.value as FileTypeChoice)}
            >
              <option value="" disabled={subCount === 0}>
                {subCount > 0 ? t("rgTypeNone") : t("rgFileType")}
              </option>
              {TYPE_CHOICES.map((f) => (
                <option key={f} value={f}>
                  {FAMILY_LABELS[f][language]}
                </option>
              ))}
              <option value="custom">{t("rgTypeCustom")}</option>
              {!rule.parentId ? (
                <option value="others" disabled={othersElsewhere}>
                  {othersElsewhere ? t("rgTypeOthersTaken") : t("rgTypeOthers")}
                </option>
              ) : null}
            </select>
          </label>
          {!catchAll && !group ? (
            <div className="flex flex-col gap-1 text-xs font-medium text-muted-foreground">
              {t("rgOptDates")}
              <SegmentedControl
                value={rule.dateMode}
                options={RULE_DATE_MODES.map((m) => ({ value: m.value, label: t(m.key) }))}
                onChange={p.onDateMode}
              />
            </div>
          ) : null}
          {!catchAll && hasType ? (
            <div className="flex flex-col gap-1.5 text-xs font-medium text-muted-foreground">
              {t("rgExtensionsLabel")}
              <div className="flex flex-wrap items-center gap-1.5">
                {rule.extensions.map((ext) => (
                  <span key={ext} className="inline-flex items-center gap-1 rounded-full bg-secondary px-2 py-0.5 text-xs text-foreground">
                    .{ext}
                    <button type="button" title={t("rgRemoveExt")} aria-label={`${t("rgRemoveExt")} .${ext}`} onClick={() => p.onRemoveExtension(ext)}>
                      <X size={11} aria-hidden="true" />
                    </button>
                  </span>
                ))}
                <input
                  className="h-6 w-24 rounded-full border border-dashed border-border bg-transparent px-2 text-xs text-foreground"
                  placeholder={t("rgAddExt")}
                  value={typedExt}
                  onChange={(e) => setTypedExt(e.target.value)}
                  onKeyDown={(e) => {
                    if (e.key !== "Enter") return;
                    e.preventDefault();
                    p.onAddExtension(typedExt);
                    setTypedExt("");
                  }}
                />
              </div>
            </div>
          ) : null}
          {!catchAll && !group && hasType && familiesToAdd(rule).length > 0 ? (
            <select
              className="h-8 w-fit rounded-lg border border-dashed border-border bg-card px-2 text-xs text-muted-foreground"
              value=""
              aria-label={t("rgAddType")}
              onChange={(e) => e.target.value && p.onAddFamily(e.target.value as FamilyId)}
            >
              <option value="">{t("rgAddType")}</option>
              {familiesToAdd(rule).map((f) => (
                <option key={f} value={f}>
                  {FAMILY_LABELS[f][language]}
                </option>
              ))}
            </select>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
