#include "test_support.h"

#include <QApplication>

namespace testsupport {

namespace test_support {

ApplicationFactory &installedFactory()
{
    static ApplicationFactory factory;
    return factory;
}

} // namespace test_support

bool setApplicationFactory(ApplicationFactory factory)
{
    test_support::installedFactory() = std::move(factory);
    return true;
}

std::unique_ptr<QApplication> makeApplication(int &argc, char **argv)
{
    if (const ApplicationFactory &factory = test_support::installedFactory())
        return factory(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

QString postgresConnInfo()
{
    return qEnvironmentVariable("DUVUROV_TEST_PG");
}

bool insideCi()
{
    return qEnvironmentVariable("CI").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace testsupport
