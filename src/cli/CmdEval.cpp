// ombrix-cli eval: the value of one arithmetic text, as the formula evaluator computes it.
#include "Cli.h"
#include "CliArgs.h"

#include "formula/UnitFormula.h"
#include "text/NumberFormat.h"

namespace ombrix::cli {

int CmdEval(const std::vector<std::string>& words, CliContext& context)
{
    const CliArgs args(words, {}, {});
    if (args.Positional().size() != 1)
        throw UsageError("eval 需要一个算式");
    TFormula formula;
    const double value = formula.Calc(args.Positional()[0]);
    context.out << FormatGeneral(value) << '\n';
    return 0;
}

} // namespace ombrix::cli
