// The window side of the segment table's calculation sheets: the file name, the old file, opening the new one.
#pragma once

#include "detailcalc/DetailSheet.h"

class MessageService;
class QWidget;

/// 输出结果: asks for the name (suggested "<province>-<city> 室外详算结果.xlsx"; the extension becomes
/// ".xlsx"), builds the workbook, moves an existing file of that name to the recycle bin, writes the new
/// one and opens it. An empty sheet gives "没有计算结果可以输出！"; an old file that cannot be moved (held
/// by another program) "创建文件不成功，请确定文件是否被占用！". The old file is moved only once the new
/// workbook is complete, so a failure while building leaves it in place.
void ExportDetailSheetXlsx(QWidget* parent, MessageService& messages, const ombrix::DetailSheet& sheet);

/// 输出PDF: the same sheet as a PDF ("<province>-<city> 室外详算结果.pdf"), replacing an existing file
/// atomically, then opened.
void ExportDetailSheetPdf(QWidget* parent, MessageService& messages, const ombrix::DetailSheet& sheet);
