// Dispatch of the command line to the subcommands, --help and --version.
#include "Cli.h"

#include "Error.h"
#include "Version.h"

#include <iomanip>

namespace ombrix::cli {

namespace {

const Command Commands[] = {
    {"eval", "\"<表达式>\"", "计算一个算式的值（与公式计算所用的算式规则相同）", CmdEval},
    {"provinces", "[--search 首字母] [--json]", "列出省份（可按拼音首字母搜索）", CmdProvinces},
    {"cities", "<省份> [--search 首字母] [--json]", "列出一个省份的城市（可按拼音首字母搜索）", CmdCities},
    {"formulas", "<省份> <城市> [--main-only] [--json]", "列出一个城市的暴雨强度公式", CmdFormulas},
    {"intensity", "<省份> <城市> -P <重现期> -t <降雨历时> [--formula N] [--json]",
     "计算暴雨强度 q（L/s.ha、mm/min、mm/h），N 为“公式N”的序号", CmdIntensity},
    {"calc",
     "<省份> <城市> --mode 1|2|3 [-P 年] [-t 分钟] [-F 汇水面积m2] [--psi ψ] [-k k] [--slope ‰] "
     "[--hang-slope ‰] [-n 管道数量] [--pipe 名称|序号] [--inner] [--formula N] [--json] [--pdf 计算书.pdf]",
     "屋面单斗(1)、屋面多斗(2)重力流或室外估算(3)：设计流量与管径，输出计算过程（--pdf 另存PDF计算书）", CmdCalc},
    {"detail",
     "<数据文件> <省份> <城市> [--recalc] [--t1 分钟] [--slope ‰] [--by-inner] [--formula N] [--save 输出文件] "
     "[--json] [--xlsx 计算表.xlsx] [--pdf 计算表.pdf]",
     "室外详算：计算“室外详算数据”文件的管段表（默认初算，--recalc 为复算），输出计算表（--xlsx、--pdf 另存计算书）",
     CmdDetail},
    {"pipes", "[--json]", "列出管道材质及其管径、内径、粗糙系数", CmdPipes},
    {"check-catalogue", "[--shipped-only]",
     "按程序的算法检查每个可见公式、每个城市的自动选择和管道表；有问题时退出码为1", CmdCheckCatalogue},
    {"catalogue", "--stats [--shipped-only]", "公式库统计：按省份、城市、公式形式和出处年份计数", CmdCatalogue},
    {"formula",
     "add <省份> <城市> --unit q|i|i-mm/h --style 1|2 --log lg|ln --a1 A1 --c C --b b --n n [--title 标题] "
     "[--source 出处] | modify <编号> [<省份> <城市>] [同add的选项] | delete <编号> | import <文件.csv|.xlsx> "
     "[--dry-run] | export [<省份> [<城市>]] -o <文件.csv>",
     "用户自定义公式：添加、修改、删除（内置公式则隐藏）、从表格导入、导出为CSV（样式二时 --c 为 A1C）；"
     "导入时有不导入的行则退出码为1",
     CmdFormula},
    {"pipe-size",
     "--flow Q [--unit L/s|m3/s|m3/h] --material 名称|序号 (--slope ‰ | --diameter D) [--by-inner] [--json]",
     "雨水管优化计算：已知坡度求管径，或已知管径求最小坡度（满流）", CmdPipeSize},
    {"ditch", "--width B --n N --gradient I (--depth H | --flow Q [--unit L/s|m3/s|m3/h]) [--json]",
     "矩形明沟计算：已知水深求流量，或已知流量求水深（附流速、弗劳德数与流态）", CmdDitch},
    {"idf", "<省份> <城市> [--P 2,5,10] [--t 5,10,…] [--unit L/s.ha|mm/min|mm/h] [--formula N] [--csv|--json]",
     "暴雨强度曲线表：各重现期、各降雨历时的 q（默认 P=2～100年、t=5～180分钟）", CmdIdf},
    {"design-storm",
     "<省份> <城市> -P 年 [--duration 120] [--step 5] [--r 0.4] [--formula N] [--swmm 名称|--series|--csv|--json]",
     "芝加哥雨型设计暴雨：各时段雨强与雨量；--swmm 输出 [TIMESERIES] 段，--series 输出两列时间序列文件",
     CmdDesignStorm},
};

void PrintHelp(std::ostream& out)
{
    out << "ombrix-cli " << ProgramVersion << " — 暴雨强度与雨水管道计算（命令行）\n"
        << "Storm intensity and rainwater pipe calculations, headless.\n\n"
        << "用法 / usage: ombrix-cli [--catalogue 公式库文件] <命令> [参数…]\n\n";
    for (const auto& command : Commands)
        out << "  " << std::left << std::setw(10) << command.name << ' ' << command.usage << "\n      "
            << command.summary << '\n';
    out << "\n  --catalogue 文件  用该公式库数据库代替程序内置的公式库\n  --help     本说明\n  --version  程序版本\n";
}

} // namespace

int RunCli(const std::vector<std::string>& allArgs, CliContext& context)
{
    std::vector<std::string> args = allArgs;
    if (!args.empty() && args[0] == "--catalogue") {
        // An empty name (an unset variable in a script) must not quietly fall back to the built-in catalogue.
        if (args.size() < 2 || args[1].empty()) {
            context.err << "--catalogue 需要公式库文件名\n用法: ombrix-cli [--catalogue 公式库文件] <命令> [参数…]\n";
            return 2;
        }
        context.catalogueFile = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(context.out);
        return 0;
    }
    if (args[0] == "--version") {
        context.out << ProgramVersion << '\n';
        return 0;
    }
    for (const auto& command : Commands) {
        if (args[0] != command.name)
            continue;
        const std::vector<std::string> words(args.begin() + 1, args.end());
        if (!words.empty() && (words[0] == "--help" || words[0] == "-h")) {
            context.out << "用法: ombrix-cli " << command.name << ' ' << command.usage << '\n'
                        << command.summary << '\n';
            return 0;
        }
        try {
            return command.run(words, context);
        } catch (const UsageError& e) {
            context.err << e.what() << "\n用法: ombrix-cli " << command.name << ' ' << command.usage << '\n';
            return 2;
        } catch (const std::exception& e) {
            context.err << e.what() << '\n';
            return 1;
        }
    }
    context.err << "未知命令: " << args[0] << "（ombrix-cli --help 列出全部命令）\n";
    return 2;
}

} // namespace ombrix::cli
