// The documents family of the Tidy rules, also the document family of the tidy engine.
export const DOCUMENT_EXTENSIONS: readonly string[] = Object.freeze([
  "pdf", "doc", "docx", "docm", "dot", "dotx", "dotm", "xls", "xlsx", "xlsm", "xlsb", "xlt", "xltx", "xltm",
  "ppt", "pptx", "pptm", "pot", "potx", "potm", "pps", "ppsx", "ppsm", "txt", "rtf", "odt", "ods", "odp", "odg",
  "csv", "md", "json", "xml", "yml", "yaml", "toml", "ini", "log", "sql", "sqlite", "db", "db3", "eml", "msg",
  "epub", "psd", "psb", "ai", "aep", "prproj", "indd", "xd", "af", "afdesign", "afphoto", "afpub", "aftemplate",
  "drt", "drp", "blend", "fbx", "obj", "glb", "gltf", "stl", "3mf", "3ds", "max", "ma", "mb", "ztl", "c4d", "3dm",
  "skp", "dwg", "dxf", "ifc", "rvt", "rfa", "hip", "hiplc", "fig", "sketch", "als", "flp", "logicx", "ptx",
]);
