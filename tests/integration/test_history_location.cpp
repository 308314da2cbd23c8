// What a --history value names: a PostgreSQL URI taken apart into the driver's parts and libpq's
// settings, an SQLite file, or a value refused with the reason the operator is shown.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "history_location.h"
#include "options.h"
#include "postgres_server.h"

namespace dx::test {
namespace {
using ui::HistoryLocation;
using ui::parseHistoryLocation;

TEST(HistoryLocation, AServersUriIsTakenApartAsLibpqReadsIt) {
    struct Case {
        const char* uri;
        const char* host;
        int port;
        const char* database;
        const char* user;
        QStringList options;
        const char* name;  // as notices say it
    };
    const Case cases[] = {
        {"postgresql://monitor@db.example:5433/dxhistory",
         "db.example",
         5433,
         "dxhistory",
         "monitor",
         {},
         "postgresql://monitor@db.example:5433/dxhistory"},
        {"postgres://db.example/dx", "db.example", -1, "dx", "", {}, "postgresql://db.example/dx"},
        {"postgresql://", "", -1, "", "", {}, "postgresql:///"},
        {"postgresql:///dx?host=/run/dx%20sockets&port=5499",
         "/run/dx sockets",
         5499,
         "dx",
         "",
         {},
         "postgresql://:5499/dx?host=/run/dx sockets"},
        {"postgresql://%2Fvar%2Frun%2Fpostgresql/dx",
         "/var/run/postgresql",
         -1,
         "dx",
         "",
         {},
         "postgresql:///dx?host=/var/run/postgresql"},
        {"postgresql://G4%40ABC@[2001:db8::7]:5432/d%C3%A9x",
         "2001:db8::7",
         5432,
         "d\u00E9x",
         "G4@ABC",
         {},
         "postgresql://G4@ABC@[2001:db8::7]:5432/d\u00E9x"},
        {"postgresql://h/dx?user=ops&dbname=other&sslmode=verify-full&connect_timeout=10&application_name="
         "dx%27s%20monitor&passfile=/etc/dx/pgpass",
         "h",
         -1,
         "other",
         "ops",
         {"sslmode='verify-full'", "connect_timeout='10'", "application_name='dx\\'s monitor'",
          "passfile='/etc/dx/pgpass'"},
         "postgresql://ops@h/other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        QString why;
        const auto l = parseHistoryLocation(QString::fromUtf8(c.uri), &why);
        ASSERT_TRUE(l) << why.toStdString();
        EXPECT_TRUE(l->isPostgres());
        EXPECT_EQ(l->host.toStdString(), c.host);
        EXPECT_EQ(l->port, c.port);
        EXPECT_EQ(l->database.toStdString(), c.database);
        EXPECT_EQ(l->user.toStdString(), c.user);
        EXPECT_EQ(l->connectOptions.join(u' ').toStdString(), c.options.join(u' ').toStdString());
        EXPECT_EQ(l->name().toStdString(), c.name);
    }
}

TEST(HistoryLocation, ABadValueIsRefusedSayingWhyAndAPasswordIsNeverRepeated) {
    QTemporaryDir dir;
    const struct Case {
        QString value;
        const char* says;
    } cases[] = {
        {"postgresql://monitor:s3cret@db.example/dx", "the URI holds a password"},
        {"postgresql://monitor:@db.example/dx", "the URI holds a password"},
        {"postgresql://db.example/dx?password=s3cret", "the URI holds a password"},
        {"postgresql://db.example/dx?sslpassword=s3cret", "the URI holds a password"},
        {"postgresql://db.example:54x/dx", "the URI's port '54x' is not a port number from 1 to 65535."},
        {"postgresql://db.example:70000/dx", "is not a port number"},
        {"postgresql://a:5432,b:5432/dx", "several hosts"},
        {"postgresql://[2001:db8::7/dx", "is not closed by ']'"},
        {"postgresql://db.example/d%4", "'%' that is not followed by two hex digits"},
        {"postgresql://db.example/d%zz", "'%' that is not followed by two hex digits"},
        {"postgresql://db.example/d%00x", "NUL byte"},
        {"postgresql://db.example/d%FF", "not UTF-8"},
        {"postgresql://db.example/dx?sslmode=sometimes",
         "the URI's sslmode 'sometimes' is not one of: disable"},
        {"postgresql://db.example/dx?connect_timeout=-1",
         "the URI's connect_timeout '-1' is not a whole number"},
        {"postgresql://db.example/dx?client_encoding=LATIN1", "setting 'client_encoding' is not one"},
        {"postgresql://db.example/dx?colour=red", "setting 'colour' is not one"},
        {"postgresql://db.example/dx?sslmode", "setting 'sslmode' has no '='"},
        {"postgresql://db.example/dx?application_name=a%3Bb", "holds a ';'"},
        {"mysql://db.example/dx", "is neither an SQLite file nor a postgresql:// URI"},
        {"PostgreSQL://db.example/dx", "is neither an SQLite file nor a postgresql:// URI"},
        {dir.path(), "' is a directory."},
        {"/dev/null", "'/dev/null' is not a regular file."},
        {dir.filePath("missing/h.sqlite"), "the directory of '"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        QString why;
        EXPECT_FALSE(parseHistoryLocation(c.value, &why));
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << why.toStdString();
        EXPECT_FALSE(why.contains(QStringLiteral("s3cret")));
        // The command line says it naming the option, and exits 2.
        const ui::ParsedCommandLine r = ui::parseCommandLine({"dxmonitor", "--history", c.value});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_FALSE(r.run);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("dxmonitor: --history: ") + why)) << r.err.toStdString();
    }
}

TEST(HistoryLocation, AFileIsKeptByItsAbsoluteName) {
    QTemporaryDir dir;
    const QString relative = QDir::current().relativeFilePath(dir.filePath(QStringLiteral("h.sqlite")));
    QString why;
    const auto l = parseHistoryLocation(relative, &why);
    ASSERT_TRUE(l) << why.toStdString();
    EXPECT_FALSE(l->isPostgres());
    EXPECT_EQ(l->file, dir.filePath(QStringLiteral("h.sqlite")));
    EXPECT_EQ(l->name(), l->file);
    const ui::ParsedCommandLine r =
        ui::parseCommandLine({"dxmonitor", "--history", "postgres://monitor@db.example/dx"});
    ASSERT_TRUE(r.run);
    EXPECT_EQ(r.run->historyPath, QStringLiteral("postgres://monitor@db.example/dx"));
}

TEST(HistoryLocation, TheUrisPartsAndSettingsReachARealServerAndAWrongPasswordIsRefused) {
    PostgresServer server;
    DX_NEED_POSTGRES(server);
    const auto connect = [](const QString& uri, const std::function<void(QSqlDatabase&)>& check) {
        QString why;
        const auto l = parseHistoryLocation(uri, &why);
        ASSERT_TRUE(l) << why.toStdString();
        {
            QSqlDatabase db = ui::openHistoryDatabase(*l, QStringLiteral("location"));
            check(db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("location"));
    };
    connect(server.uri() + QStringLiteral("&application_name=dx%27s%20monitor&connect_timeout=5"),
            [](QSqlDatabase& db) {
                ASSERT_TRUE(db.isOpen()) << db.lastError().text().toStdString();
                QSqlQuery q(db);
                ASSERT_TRUE(
                    q.exec(QStringLiteral(
                        "SELECT current_user, current_database(), current_setting('application_name')")) &&
                    q.next());
                EXPECT_EQ(q.value(0).toString(), QStringLiteral("monitor"));
                EXPECT_EQ(q.value(1).toString(), QStringLiteral("dxhistory"));
                EXPECT_EQ(q.value(2).toString(), QStringLiteral("dx's monitor"));
            });
    connect(server.uri(QStringLiteral("wrong")), [](QSqlDatabase& db) {
        EXPECT_FALSE(db.isOpen());
        EXPECT_TRUE(db.lastError().text().contains(QStringLiteral("password authentication failed")))
            << db.lastError().text().toStdString();
    });
}

}  // namespace
}  // namespace dx::test
