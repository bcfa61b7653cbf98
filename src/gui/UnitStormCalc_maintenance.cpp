// The main window's commands for the user's own formulas: add, modify, delete, import, export, share.
#include "DropDownComboBox.h"
#include "GuiText.h"
#include "UnitAddModifyFormula.h"
#include "UnitImportFormulas.h"
#include "UnitStormCalc.h"
#include "services/FormulaShareUpload.h"
#include "services/MessageService.h"

#include "catalogue/CustomFormulaFile.h"
#include "catalogue/StormCatalogue.h"
#include "formula/FormulaText.h"
#include "maintenance/FormulaMaintenance.h"
#include "maintenance/FormulaTable.h"
#include "maintenance/SharePackage.h"
#include "settings/ServiceHosts.h"
#include "storage/AtomicFile.h"
#include "text/IniFile.h"
#include "text/Utf8.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

ombrix::CustomFormulaFile LoadCustomFile(const std::string& path)
{
    ombrix::CustomFormulaFile file(path);
    file.Load(path);
    return file;
}

} // namespace

void TFormStormCalc::BuildMaintenanceMenus()
{
    menu_Edit->addSeparator();
    Menu_AddNew = menu_Edit->addAction(QStringLiteral("添加新公式"));
    Menu_AddNew->setObjectName(QStringLiteral("Menu_AddNew"));
    Menu_AddNew->setProperty("Tag", 1);
    menu_modify = menu_Edit->addAction(QStringLiteral("修改公式"));
    menu_modify->setObjectName(QStringLiteral("menu_modify"));
    menu_modify->setProperty("Tag", 2);
    menu_Edit->addSeparator();
    menu_Del = menu_Edit->addAction(QStringLiteral("删除公式"));
    menu_Del->setObjectName(QStringLiteral("menu_Del"));

    PopupMenu1->addSeparator();
    N5 = PopupMenu1->addAction(QStringLiteral("编辑公式"));
    N5->setObjectName(QStringLiteral("N5"));
    Menu_DelCurrentFormula = PopupMenu1->addAction(QStringLiteral("删除公式"));
    Menu_DelCurrentFormula->setObjectName(QStringLiteral("Menu_DelCurrentFormula"));

    // Tables of formulas, in the file menu ahead of its last item (退出).
    QAction* exit = menu_File->actions().isEmpty() ? nullptr : menu_File->actions().last();
    Menu_ImportFormulas = new QAction(QStringLiteral("导入公式..."), menu_File);
    Menu_ImportFormulas->setObjectName(QStringLiteral("Menu_ImportFormulas"));
    auto* exportMenu = new QMenu(QStringLiteral("导出公式"), menu_File);
    exportMenu->setObjectName(QStringLiteral("menu_ExportFormulas"));
    Menu_ExportOwnFormulas = exportMenu->addAction(QStringLiteral("全部自定义公式..."));
    Menu_ExportOwnFormulas->setObjectName(QStringLiteral("Menu_ExportOwnFormulas"));
    Menu_ExportCityFormulas = exportMenu->addAction(QStringLiteral("当前城市的公式..."));
    Menu_ExportCityFormulas->setObjectName(QStringLiteral("Menu_ExportCityFormulas"));
    menu_File->insertAction(exit, Menu_ImportFormulas);
    menu_File->insertMenu(exit, exportMenu);
    menu_File->insertSeparator(exit);

    connect(buttonAdd, &QPushButton::clicked, this, [this] { buttonAddClick(1); });
    connect(ButtonModify, &QPushButton::clicked, this, [this] { buttonAddClick(2); });
    connect(Menu_AddNew, &QAction::triggered, this, [this] { buttonAddClick(1); });
    connect(menu_modify, &QAction::triggered, this, [this] { buttonAddClick(2); });
    connect(N5, &QAction::triggered, this, [this] { buttonAddClick(2); });
    connect(menu_Del, &QAction::triggered, this, &TFormStormCalc::Menu_DelCurrentFormulaClick);
    connect(Menu_DelCurrentFormula, &QAction::triggered, this, &TFormStormCalc::Menu_DelCurrentFormulaClick);
    connect(Menu_ImportFormulas, &QAction::triggered, this, &TFormStormCalc::Menu_ImportFormulasClick);
    connect(Menu_ExportOwnFormulas, &QAction::triggered, this, [this] { Menu_ExportFormulasClick(false); });
    connect(Menu_ExportCityFormulas, &QAction::triggered, this, [this] { Menu_ExportFormulasClick(true); });
}

std::string TFormStormCalc::CustomFormulaPath() const
{
    return catalogue_ ? catalogue_->CustomFormulaFile() : S(environment_.appDir) + ombrix::CustomFormulaFileName;
}

void TFormStormCalc::buttonAddClick(int tag)
{
    if (!catalogue_)
        return;
    const bool modify = tag == 2;
    QString province;
    QString city;
    std::string id;
    if (!formAddModifyFormula_)
        formAddModifyFormula_ = new TFormAddModifyFormula(this, messages_);
    TFormAddModifyFormula* dialog = formAddModifyFormula_;
    if (modify) {
        // The list's entry, not the scratch formula a P- or t-dependent one is evaluated into: its stored
        // texts and its number are what the user changes.
        const ombrix::TFormulaObject* formula = SelectedListFormula();
        if (!formula) {
            messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("当前没有可修改的公式。"),
                                  MessageService::Icon::Information);
            return;
        }
        if (ombrix::Trim(formula->a1) == "@") {
            messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("该公式以整式给出，不能按系数修改。"),
                                  MessageService::Icon::Information);
            return;
        }
        province = Q(AllData.Province).isEmpty() ? CurrentProvince : Q(AllData.Province);
        city = Q(AllData.City).isEmpty() ? CurrentCity : Q(AllData.City);
        id = formula->id;
        dialog->PrepareModify(province, city, *formula);
    } else {
        dialog->PrepareAdd();
    }

    const std::string path = CustomFormulaPath();
    std::string savedId;
    dialog->Commit = [&](const ombrix::FormulaEntry& entry) -> QString {
        try {
            ombrix::CustomFormulaFile file = LoadCustomFile(path);
            if (modify) {
                ombrix::ModifyCustomFormula(file, id, entry);
                savedId = id;
            } else {
                savedId = std::to_string(ombrix::AddCustomFormula(file, entry));
            }
        } catch (const std::exception& e) {
            return Q(e.what());
        }
        return {};
    };
    const int result = dialog->exec();
    dialog->Commit = nullptr;
    if (result != QDialog::Accepted)
        return;
    const ombrix::FormulaEntry entry = dialog->Entry();
    if (dialog->ShareRequested())
        ShareFormula(dialog->Memo(), dialog->Source(), dialog->Attachments());
    ReloadAndSelect(Q(std::string(ombrix::Trim(entry.province))), Q(std::string(ombrix::Trim(entry.city))), Q(savedId));
}

void TFormStormCalc::ReloadAndSelect(const QString& province, const QString& city, const QString& id)
{
    if (!catalogue_)
        return;
    try {
        catalogue_->LoadCatalogue();
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    RefillPicker(cbb_Province, catalogue_->ProvinceIndex().Names());
    const int provinceItem = cbb_Province->findText(province, Qt::MatchExactly);
    {
        const QSignalBlocker blocker(cbb_Province);
        cbb_Province->setCurrentIndex(provinceItem >= 0 ? provinceItem : (cbb_Province->count() > 0 ? 0 : -1));
    }
    cbb_ProvinceChange(true);
    if (provinceItem < 0)
        return;
    const int cityItem = cbb_City->findText(city, Qt::MatchExactly);
    if (cityItem < 0)
        return;
    {
        const QSignalBlocker blocker(cbb_City);
        cbb_City->setCurrentIndex(cityItem);
    }
    cbb_CityChange(true);
    for (int item = 0; item < ComboBoxFormulaInCity->count(); ++item) {
        const int index = ComboBoxFormulaInCity->itemData(item).toInt();
        if (index < 0 || index >= static_cast<int>(citySet_.CityFormulas.size()))
            continue;
        if (Q(citySet_.CityFormulas[static_cast<std::size_t>(index)].id) == id) {
            {
                const QSignalBlocker blocker(ComboBoxFormulaInCity);
                ComboBoxFormulaInCity->setCurrentIndex(item);
            }
            ComboBoxFormulaInCityChange();
            return;
        }
    }
}

void TFormStormCalc::Menu_DelCurrentFormulaClick()
{
    const ombrix::TFormulaObject* formula = SelectedListFormula();
    if (!catalogue_ || !formula)
        return;
    const QString question =
        QStringLiteral("即将删除\"%1-%2 %3\"\n%4\n是否确定？")
            .arg(cbb_Province->currentText(), cbb_City->currentText(), ComboBoxFormulaInCity->currentText(),
                 Q(ombrix::BuildFormulaTexts(*formula).display));
    if (!messages_.Confirm(this, QStringLiteral("确认"), question, MessageService::Icon::Question))
        return;
    const std::string id = formula->id;
    try {
        ombrix::CustomFormulaFile file = LoadCustomFile(CustomFormulaPath());
        ombrix::DeleteCustomFormula(file, id);
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    // The province list may lose a province of the user's own; the first city of the province is shown.
    ReloadAndSelect(CurrentProvince.isEmpty() ? cbb_Province->currentText() : CurrentProvince, QString(), QString());
}

void TFormStormCalc::Menu_ImportFormulasClick()
{
    if (!catalogue_)
        return;
    const QString path = messages_.OpenFileName(this, QStringLiteral("导入公式"), QString(),
                                                QStringLiteral("公式表格 (*.csv *.xlsx);;所有文件 (*.*)"));
    if (path.isEmpty())
        return;
    ombrix::FormulaTable table;
    try {
        table = ombrix::ReadFormulaTableFile(S(path));
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    TFormImportFormulas preview(QFileInfo(path).fileName(), table, this);
    if (preview.exec() != QDialog::Accepted)
        return;
    std::vector<std::int32_t> numbers;
    try {
        ombrix::CustomFormulaFile file = LoadCustomFile(CustomFormulaPath());
        numbers = ombrix::AppendFormulaTable(file, table);
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    if (numbers.empty())
        return;
    messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("已导入%1个公式。").arg(numbers.size()),
                          MessageService::Icon::Information);
    for (const ombrix::FormulaTableRow& row : table.rows)
        if (row.Accepted()) {
            ReloadAndSelect(Q(row.entry.province), Q(row.entry.city), QString::number(numbers.front()));
            break;
        }
}

void TFormStormCalc::Menu_ExportFormulasClick(bool cityOnly)
{
    if (!catalogue_)
        return;
    std::vector<ombrix::FormulaTableExportRow> rows;
    QString suggested = QStringLiteral("自定义暴雨强度公式.csv");
    try {
        const ombrix::CustomFormulaFile file = LoadCustomFile(CustomFormulaPath());
        const std::vector<ombrix::CustomFormulaRecord> own = ombrix::UsersFormulas(file.Lines());
        if (cityOnly) {
            if (CurrentCity.isEmpty() || citySet_.CityFormulas.empty())
                return;
            suggested = QStringLiteral("暴雨强度公式(%1-%2).csv").arg(CurrentProvince, CurrentCity);
            for (const ombrix::TFormulaObject& formula : citySet_.CityFormulas) {
                ombrix::FormulaTableExportRow row{S(CurrentProvince), S(CurrentCity), formula.A_title, formula.A_source,
                                                  formula};
                for (const ombrix::CustomFormulaRecord& record : own)
                    if (record.province == row.province && record.city == row.city && record.formula.id == formula.id &&
                        formula.A_title == ombrix::CustomFormulaTitle) {
                        row.title = record.title;
                        row.source = record.source;
                    }
                rows.push_back(std::move(row));
            }
        } else {
            for (const ombrix::CustomFormulaRecord& record : own)
                rows.push_back({record.province, record.city, record.title, record.source, record.formula});
        }
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    if (rows.empty()) {
        messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("没有可导出的自定义公式。"),
                              MessageService::Icon::Information);
        return;
    }
    QString path =
        messages_.SaveFileName(this, QStringLiteral("导出公式"), suggested, QStringLiteral("CSV文件 (*.csv)"), nullptr);
    if (path.trimmed().isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    const ombrix::FormulaTableExport exported = ombrix::WriteFormulaTableCsv(rows);
    try {
        ombrix::WriteFileAtomically(S(path), exported.bytes);
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    QString text = QStringLiteral("已导出%1个公式。").arg(exported.written);
    for (const std::string& skipped : exported.skipped)
        text += QStringLiteral("\n未导出：") + Q(skipped);
    messages_.ShowMessage(this, QStringLiteral("提示"), text, MessageService::Icon::Information);
}

void TFormStormCalc::ShareFormula(const QString& memo, const QString& source, const QStringList& attachments)
{
    ShareUploadResult result;
    try {
        const ombrix::ServiceHosts hosts = ombrix::ReadServiceHosts(ombrix::IniFile::Load(S(OptionsFile())));
        ombrix::ShareContent content;
        content.memo = S(memo);
        content.source = S(source);
        content.customLines = LoadCustomFile(CustomFormulaPath()).Lines();
        for (const QString& attachment : attachments)
            content.attachments.push_back(S(attachment));
        // The folder is this share's alone and goes with everything in it when the step ends.
        const ombrix::ShareFolder folder;
        const std::string archive = ombrix::BuildSharePackage(folder, content);
        result = PostZipFile(Q(archive), QUrl(Q(ombrix::FormulaShareUrl(hosts))), this);
    } catch (const std::exception& e) {
        ShowError(Q(e.what()));
        return;
    }
    switch (result.outcome) {
    case ShareUploadResult::Outcome::Answered:
        messages_.ShowMessage(this, QStringLiteral("信息"), result.text, MessageService::Icon::Information);
        break;
    case ShareUploadResult::Outcome::Failed:
        ShowError(result.text);
        break;
    case ShareUploadResult::Outcome::Cancelled:
        messages_.ShowMessage(this, QStringLiteral("提示"), QStringLiteral("已取消分享，公式已保存在本机。"),
                              MessageService::Icon::Information);
        break;
    }
}
