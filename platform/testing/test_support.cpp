#include "test_support.h"

namespace testsupport {

QString postgresConnInfo()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

bool insideCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace testsupport
