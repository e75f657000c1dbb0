#include "PgOwnServer.h"
#include "PgTestDatabase.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

namespace vrq::test {
namespace {

using pg::Failure;

struct ConninfoRow {
    const char* name;
    const char* conninfo;
    bool accepted;
    const char* says; // part of the refusal's message
};

class PgConnectionStringRows : public ::testing::TestWithParam<ConninfoRow> {};

TEST_P(PgConnectionStringRows, PasswordsAreRefusedAndKeepalivesAdded) {
    const ConninfoRow& row = GetParam();
    QString completed;
    const Result r = pg::prepareConnectionString(QString::fromUtf8(row.conninfo), &completed);
    EXPECT_EQ(r.ok(), row.accepted) << r.message.toStdString();
    if (row.accepted) {
        EXPECT_TRUE(completed.contains(QStringLiteral("keepalives=1"))) << completed.toStdString();
        EXPECT_TRUE(completed.contains(QStringLiteral("keepalives_idle=20"))) << completed.toStdString();
        EXPECT_TRUE(completed.contains(QStringLiteral("connect_timeout=15"))) << completed.toStdString();
        // The completed string must itself parse.
        QString again;
        EXPECT_TRUE(pg::prepareConnectionString(completed, &again).ok()) << completed.toStdString();
    } else {
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(row.says))) << r.message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PgConnectionStringRows,
    ::testing::Values(ConninfoRow{"PasswordKeyword", "host=/tmp dbname=x password=secret", false, "password"},
                      ConninfoRow{"UriWithPassword", "postgresql://vrq:secret@localhost/x", false,
                                  "password"},
                      ConninfoRow{"UriWithoutPassword", "postgresql://vrq@localhost/x", true, ""},
                      ConninfoRow{"UriWithQuery", "postgresql://vrq@localhost/x?sslmode=disable", true, ""},
                      ConninfoRow{"PlainKeywords", "host=/tmp user=vrq dbname=x", true, ""},
                      ConninfoRow{"Unparsable", "host='unterminated", false, "not understood"}),
    RowName());

TEST(PgConnectionString, KeepalivesAndTimeoutTheStringSetsAreKept) {
    QString completed;
    ASSERT_TRUE(pg::prepareConnectionString(QStringLiteral("host=/tmp keepalives_idle=60 connect_timeout=3"),
                                            &completed)
                    .ok());
    EXPECT_TRUE(completed.contains(QStringLiteral("keepalives_idle=60")));
    EXPECT_FALSE(completed.contains(QStringLiteral("keepalives_idle=20")));
    EXPECT_TRUE(completed.contains(QStringLiteral("connect_timeout=3")));
    EXPECT_FALSE(completed.contains(QStringLiteral("connect_timeout=15")));
}

struct StateRow {
    const char* name;
    const char* sqlState;
    Failure failure;
};

class PgSqlStateRows : public ::testing::TestWithParam<StateRow> {};

TEST_P(PgSqlStateRows, MapToTheirFailure) {
    EXPECT_EQ(pg::failureForSqlState(QString::fromLatin1(GetParam().sqlState)), GetParam().failure);
}

INSTANTIATE_TEST_SUITE_P(Rows, PgSqlStateRows,
                         ::testing::Values(StateRow{"UniqueViolation", "23505", Failure::Duplicate},
                                           StateRow{"SerializationFailure", "40001", Failure::Retry},
                                           StateRow{"Deadlock", "40P01", Failure::Retry},
                                           StateRow{"ConnectionFailure", "08006", Failure::ConnectionLost},
                                           StateRow{"ConnectionException", "08000", Failure::ConnectionLost},
                                           StateRow{"InsufficientPrivilege", "42501", Failure::NoPrivilege},
                                           StateRow{"UndefinedTable", "42P01", Failure::Other}),
                         RowName());

class PgServer : public PgDatabaseTest {
protected:
    void SetUp() override {
        PgDatabaseTest::SetUp();
        if (setUpStopped())
            return;
        ASSERT_TRUE(
            m_conn.exec(QStringLiteral("CREATE TABLE item (id integer PRIMARY KEY, label text)")).ok());
        ASSERT_TRUE(m_conn
                        .prepare(QStringLiteral("insert_item"),
                                 QStringLiteral("INSERT INTO item (id, label) VALUES ($1, $2)"), 2)
                        .ok());
        ASSERT_TRUE(m_conn
                        .prepare(QStringLiteral("select_item"),
                                 QStringLiteral("SELECT id, label FROM item WHERE id = $1"), 1)
                        .ok());
    }
};

TEST_F(PgServer, PreparedRoundTripKeepsNullAndNonAscii) {
    const QString text = QStringLiteral("Müller – Ørsted 東京");
    ASSERT_TRUE(m_conn.execPrepared(QStringLiteral("insert_item"), {QStringLiteral("1"), text}).ok());
    ASSERT_TRUE(m_conn.execPrepared(QStringLiteral("insert_item"), {QStringLiteral("2"), std::nullopt}).ok());
    pg::Rows rows;
    ASSERT_TRUE(m_conn.execPrepared(QStringLiteral("select_item"), {QStringLiteral("1")}, &rows).ok());
    ASSERT_EQ(rows.values.size(), 1u);
    EXPECT_EQ(rows.values[0][1], text);
    ASSERT_TRUE(m_conn.execPrepared(QStringLiteral("select_item"), {QStringLiteral("2")}, &rows).ok());
    ASSERT_EQ(rows.values.size(), 1u);
    EXPECT_FALSE(rows.values[0][1].has_value());
}

TEST_F(PgServer, PipelineOf500InsertsGivesEveryResult) {
    std::vector<pg::Execution> batch;
    batch.reserve(500);
    for (int i = 0; i < 500; ++i) {
        batch.push_back(
            {QStringLiteral("insert_item"), {QString::number(i), QStringLiteral("row %1").arg(i)}});
    }
    std::vector<pg::Rows> results;
    const Result r = m_conn.execBatch(batch, &results);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    ASSERT_EQ(results.size(), 500u);
    for (const pg::Rows& one : results) {
        EXPECT_EQ(one.affected, 1);
    }
    pg::Rows count;
    ASSERT_TRUE(m_conn.prepare(QStringLiteral("count"), QStringLiteral("SELECT count(*) FROM item"), 0).ok());
    ASSERT_TRUE(m_conn.execPrepared(QStringLiteral("count"), {}, &count).ok());
    EXPECT_EQ(count.values.at(0).at(0), QStringLiteral("500"));
    // The connection is usable again after the batch.
    EXPECT_TRUE(m_conn.exec(QStringLiteral("SELECT 1")).ok());
}

TEST_F(PgServer, PipelineReportsTheFailingStatement) {
    std::vector<pg::Execution> batch = {
        {QStringLiteral("insert_item"), {QStringLiteral("1"), QStringLiteral("a")}},
        {QStringLiteral("insert_item"), {QStringLiteral("1"), QStringLiteral("b")}},
        {QStringLiteral("insert_item"), {QStringLiteral("3"), QStringLiteral("c")}}};
    const Result r = m_conn.execBatch(batch);
    EXPECT_EQ(pg::failureOf(r), Failure::Duplicate);
    EXPECT_TRUE(r.message.contains(QStringLiteral("insert_item (2 of 3)"))) << r.message.toStdString();
    EXPECT_TRUE(m_conn.exec(QStringLiteral("SELECT 1")).ok());
}

struct ServerStateRow {
    const char* name;
    const char* sql;
    Failure failure;
};

class PgServerStateRows : public PgServer, public ::testing::WithParamInterface<ServerStateRow> {};

TEST_P(PgServerStateRows, MapToTheirFailure) {
    ASSERT_TRUE(
        m_conn.execPrepared(QStringLiteral("insert_item"), {QStringLiteral("1"), QStringLiteral("a")}).ok());
    ASSERT_TRUE(m_conn.exec(QStringLiteral("CREATE ROLE vrq_norights_%1 NOLOGIN").arg(m_db->name())).ok());
    ASSERT_TRUE(m_conn.exec(QStringLiteral("GRANT vrq_norights_%1 TO vrq").arg(m_db->name())).ok());
    const QString sql =
        QString::fromUtf8(GetParam().sql)
            .replace(QStringLiteral("@ROLE@"), QStringLiteral("vrq_norights_%1").arg(m_db->name()));
    const Result r = m_conn.exec(sql);
    EXPECT_EQ(pg::failureOf(r), GetParam().failure) << r.message.toStdString();
    EXPECT_FALSE(r.message.isEmpty());
    m_conn.exec(QStringLiteral("RESET ROLE"));
    m_conn.exec(QStringLiteral("DROP ROLE IF EXISTS vrq_norights_%1").arg(m_db->name()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PgServerStateRows,
    ::testing::Values(
        ServerStateRow{"DuplicateKey", "INSERT INTO item VALUES (1, 'b')", Failure::Duplicate},
        ServerStateRow{"MissingTable", "SELECT * FROM no_such_table", Failure::Other},
        ServerStateRow{"SerializationFailure", "DO $$BEGIN RAISE SQLSTATE '40001'; END$$", Failure::Retry},
        ServerStateRow{"ConnectionFailure", "DO $$BEGIN RAISE SQLSTATE '08006'; END$$",
                       Failure::ConnectionLost},
        ServerStateRow{"MissingPrivilege", "SET ROLE @ROLE@; SELECT * FROM item", Failure::NoPrivilege}),
    RowName());

TEST_F(PgServer, TerminatedBackendIsConnectionLost) {
    pg::Connection other;
    ASSERT_TRUE(other.open(m_db->conninfo()).ok());
    pg::Rows pid;
    ASSERT_TRUE(m_conn.prepare(QStringLiteral("pid"), QStringLiteral("SELECT pg_backend_pid()"), 0).ok());
    ASSERT_TRUE(m_conn.execPrepared(QStringLiteral("pid"), {}, &pid).ok());
    ASSERT_TRUE(
        other.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 5000)").arg(*pid.values.at(0).at(0)))
            .ok());
    const Result single = m_conn.exec(QStringLiteral("SELECT 1"));
    EXPECT_EQ(pg::failureOf(single), Failure::ConnectionLost) << single.message.toStdString();
    const Result batch =
        m_conn.execBatch({{QStringLiteral("insert_item"), {QStringLiteral("1"), QStringLiteral("a")}}});
    EXPECT_EQ(pg::failureOf(batch), Failure::ConnectionLost) << batch.message.toStdString();
}

// A server stopped as a crash would: libpq reports the broken connection without a SQLSTATE, before it
// marks the connection bad. The first statement is already a lost connection, the connection counts as
// closed from then on, and it opens again once the server is back.
TEST(PgServerCrash, TheFirstStatementAfterItIsALostConnectionAndReopeningWorks) {
    VRQ_NEED_PG_SERVER();
    PgOwnServer server;
    ASSERT_TRUE(server.start());
    pg::Connection conn;
    ASSERT_TRUE(conn.open(server.conninfo()).ok());
    ASSERT_TRUE(conn.prepare(QStringLiteral("begin"), QStringLiteral("BEGIN"), 0).ok());
    ASSERT_TRUE(server.halt());

    const Result lost = conn.execPrepared(QStringLiteral("begin"), {});
    EXPECT_EQ(pg::failureOf(lost), Failure::ConnectionLost) << lost.message.toStdString();
    EXPECT_TRUE(lost.isUnreachable());
    EXPECT_FALSE(conn.isOpen());
    EXPECT_TRUE(conn.reopen().isUnreachable()) << "the server is still away";

    ASSERT_TRUE(server.resume());
    EXPECT_TRUE(conn.reopen().ok());
    EXPECT_TRUE(conn.isOpen());
}

} // namespace
} // namespace vrq::test
