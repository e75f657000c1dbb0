// A SQLite store copied into a PostgreSQL store: every row read back the same through the store's parts,
// and every refusal leaves the PostgreSQL store as it was.
#include "store/StoreCopy.h"
#include "store/StoreProbe.h"
#include "support/StoreBackends.h"
#include "support/TestNames.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

namespace vrq {
namespace {

using namespace Qt::StringLiterals;

const QDateTime kMorning(QDate(2026, 3, 9), QTime(8, 15, 30));

// Every member of the rows as text, so two stores' rows compare as lists of lines.
QString dated(const QDateTime& d) {
    return d.isValid() ? d.toString(u"yyyy-MM-dd HH:mm:ss"_s) : u"<no date>"_s;
}
template <typename T> QString maybe(const std::optional<T>& v) {
    if (!v)
        return u"<null>"_s;
    if constexpr (std::is_same_v<T, QString>)
        return *v;
    else
        return QString::number(*v);
}

QStringList callLines(Store& store) {
    QStringList lines;
    for (const CallRow& c : store.calls().allCalls())
        lines << QStringList{QString::number(c.source),
                             QString::number(c.callNumber),
                             dated(c.callDnt),
                             QString::number(c.goodCall),
                             QString::number(c.complete),
                             QString::number(c.extractedCall),
                             c.extractedFileName,
                             dated(c.extractedDnt),
                             QString::number(c.numberOfOrders),
                             QString::number(c.displayed),
                             maybe(c.lineNumber),
                             maybe(c.hour),
                             maybe(c.badReason),
                             maybe(c.badData),
                             maybe(c.numBytes)}
                     .join(u'|');
    return lines;
}

QStringList orderLines(Store& store) {
    QStringList lines;
    for (const OrderRow& o : store.calls().allOrders())
        lines << QStringList{QString::number(o.source),
                             QString::number(o.callNumber),
                             QString::number(o.orderSeqNumber),
                             o.salesperson,
                             o.customer,
                             maybe(o.shipTo),
                             o.route,
                             o.message,
                             QString::number(o.numberOfItems),
                             o.nullColumns.join(u',')}
                     .join(u'|');
    return lines;
}

QStringList itemLines(Store& store) {
    QStringList lines;
    for (const ItemRow& i : store.calls().allItems())
        lines << QStringList{QString::number(i.source),
                             QString::number(i.callNumber),
                             QString::number(i.orderSeqNumber),
                             QString::number(i.itemSeqNumber),
                             i.itemNumber,
                             QString::number(i.quantity),
                             QString::number(i.unit),
                             QString::number(i.discountPercent),
                             QString::number(i.priceOverride),
                             i.nullColumns.join(u',')}
                     .join(u'|');
    return lines;
}

QStringList auditLines(Store& store) {
    QStringList lines;
    for (const AuditRow& a : store.audit().allAudit())
        lines << QStringList{dated(a.auditDnt), dated(a.eventDnt), a.type, a.msg,
                             maybe(a.seq),      maybe(a.instance)}
                     .join(u'|');
    return lines;
}

// What the viewers show: the order views and the list of calls.
QStringList viewerLines(Store& store) {
    QStringList lines;
    for (const OrderViewRow& v :
         store.viewers().ordersOfDay(kMorning.date(), ViewScope::ThisWorkstation, nullptr))
        lines << u"day|%1|%2|%3|%4"_s.arg(v.callNumber).arg(dated(v.callDnt), v.salesperson, v.customer);
    for (const OrderViewRow& v :
         store.viewers().ordersOfSalesperson(u"Zoë\t1"_s, ViewScope::ThisWorkstation, nullptr))
        lines << u"salesperson|%1|%2"_s.arg(v.callNumber).arg(v.customer);
    for (const CallRow& c : store.viewers().callsBetween(kMorning.addDays(-1), kMorning.addDays(1),
                                                         ViewScope::ThisWorkstation, nullptr))
        lines << u"between|%1|%2"_s.arg(c.callNumber).arg(c.goodCall);
    const StoreSummary summary = store.summary().summary(nullptr);
    lines
        << u"summary|%1|%2|%3"_s.arg(summary.calls).arg(dated(summary.lastIntake), dated(summary.lastExport));
    return lines;
}

// Texts that the COPY text form must escape or carry as they are.
const QString kTabbed = u"a\tb"_s;
const QString kLines = u"one\ntwo\r\nthree"_s;
const QString kBackslashes = u"C:\\ZIR32\\N \\t \\\\"_s;
const QString kForeign = u"Zoë–Ærø 東京 ✓"_s;

// Writes through the store's parts: good, bad and unfinished calls, Null dates and texts, odd texts,
// display marks and audit entries, and the Nulls only an older program left (written by the probe).
void fillOddStore(Store& store) {
    CallRecords& calls = store.calls();
    ASSERT_TRUE(calls
                    .insertCall({.source = 0,
                                 .callNumber = 17,
                                 .callDnt = kMorning,
                                 .goodCall = true,
                                 .numberOfOrders = 0,
                                 .lineNumber = 3,
                                 .hour = 8,
                                 .numBytes = 512})
                    .ok());
    ASSERT_TRUE(calls
                    .insertOrder({.source = 0,
                                  .callNumber = 17,
                                  .orderSeqNumber = 1,
                                  .salesperson = u"Zoë\t1"_s,
                                  .customer = kForeign.left(8),
                                  .shipTo = u"\\N"_s,
                                  .route = u"R\n1"_s,
                                  .message = kLines + kBackslashes,
                                  .numberOfItems = 0})
                    .ok());
    ASSERT_TRUE(calls
                    .insertItem({.source = 0,
                                 .callNumber = 17,
                                 .orderSeqNumber = 1,
                                 .itemSeqNumber = 1,
                                 .itemNumber = kTabbed,
                                 .quantity = -3,
                                 .unit = 1,
                                 .discountPercent = 0,
                                 .priceOverride = 2147483647})
                    .ok());
    ASSERT_TRUE(calls
                    .insertItem({.source = 0,
                                 .callNumber = 17,
                                 .orderSeqNumber = 1,
                                 .itemSeqNumber = 2,
                                 .itemNumber = kForeign.left(13),
                                 .quantity = 12,
                                 .unit = 2})
                    .ok());
    ASSERT_TRUE(calls
                    .insertOrder({.source = 0,
                                  .callNumber = 17,
                                  .orderSeqNumber = 2,
                                  .salesperson = u""_s,
                                  .customer = u"  7  "_s,
                                  .route = u"\\"_s,
                                  .message = u""_s})
                    .ok());
    ASSERT_TRUE(calls.setCallComplete(0, 17, true).ok());
    ASSERT_TRUE(calls.markExtracted(0, 17, u"QX7100001.Rcv"_s, kMorning.addSecs(60)).ok());
    // A bad call with no date, and a scanned call never completed.
    ASSERT_TRUE(calls
                    .insertCall({.source = 0,
                                 .callNumber = 18,
                                 .callDnt = QDateTime(),
                                 .goodCall = false,
                                 .badReason = 4,
                                 .badData = 65})
                    .ok());
    ASSERT_TRUE(calls.setCallComplete(0, 18, false).ok());
    ASSERT_TRUE(calls.insertCall({.source = 1, .callNumber = 17, .callDnt = kMorning.addSecs(5)}).ok());
    store.viewers().takeUndisplayedCompleteCalls(nullptr); // the display marks of the complete calls
    AuditRecords& audit = store.audit();
    ASSERT_TRUE(audit.insertAudit({kMorning, kMorning, u"G"_s, kTabbed + kLines, 1, u"F"_s}).ok());
    ASSERT_TRUE(
        audit
            .insertAudit({kMorning, QDateTime(), u"B"_s, kBackslashes + kForeign, std::nullopt, std::nullopt})
            .ok());
    ASSERT_TRUE(
        audit.insertAudit({kMorning.addSecs(60), kMorning, u"X"_s, u"Extracted call # 17"_s, 2, u"F"_s})
            .ok());
    ASSERT_TRUE(audit.insertAudit({kMorning, kMorning, u"E"_s, u""_s, 3, u"B"_s}).ok());
    StoreProbe probe(store);
    ASSERT_TRUE(
        probe
            .exec(u"UPDATE OrderLineItems SET Quantity = NULL, ItemNumber = NULL WHERE ItemSeqNumber = 2;"
                  u"UPDATE Calls SET Salesperson = 'S\t1', Customer = '\\x' WHERE CallNumber = 17"_s)
            .ok());
}

// The SQLite store to copy, in a temporary folder.
class SourceStore {
public:
    SourceStore() {
        m_store = openStoreFile(path());
        EXPECT_TRUE(m_store);
        m_store->schema().dataConversions();
    }
    QString path() const { return QDir(m_dir.path()).filePath(u"CallsAndOrders.db"_s); }
    Store& store() { return *m_store; }
    // Closed before a copy reads it, as a stopped program leaves it.
    void close() { m_store.reset(); }
    void reopen() { m_store = openStoreFile(path()); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Store> m_store;
};

std::unique_ptr<Store> openPostgres(const QString& connection, int workstation) {
    StoreLocation location;
    location.backend = StoreBackend::PostgreSQL;
    location.connection = connection;
    location.workstation = workstation;
    Result opened;
    std::unique_ptr<Store> store = openStore(location, StoreAccess::ReadWrite, &opened);
    EXPECT_TRUE(store) << opened.message.toStdString();
    return store;
}

// A test of the copy: it needs the PostgreSQL test server, and makes its databases on it.
template <typename Base> class OnPostgres : public Base {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(m_backends.setUp()); }
    test::BackendStores m_backends{StoreBackend::PostgreSQL};
};

using StoreCopyTest = OnPostgres<::testing::Test>;

TEST_F(StoreCopyTest, EveryRowReadsBackTheSameOnPostgreSQL) {
    SourceStore source;
    ASSERT_NO_FATAL_FAILURE(fillOddStore(source.store()));
    const QStringList calls = callLines(source.store());
    const QStringList orders = orderLines(source.store());
    const QStringList items = itemLines(source.store());
    const QStringList audit = auditLines(source.store());
    const QStringList views = viewerLines(source.store());
    StoreProbe sourceProbe(source.store());
    const QStringList callTexts =
        sourceProbe.rows(u"SELECT Salesperson, Customer FROM Calls ORDER BY rowid"_s);
    source.close();

    const QString connection = m_backends.newDatabase();
    const StoreCopyOutcome outcome = copyStoreToPostgres(source.path(), connection, 7);
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    EXPECT_EQ(outcome.counts.calls, 3);
    EXPECT_EQ(outcome.counts.orders, 2);
    EXPECT_EQ(outcome.counts.items, 2);
    EXPECT_EQ(outcome.counts.audit, 4);

    std::unique_ptr<Store> copied = openPostgres(connection, 7);
    ASSERT_TRUE(copied);
    EXPECT_EQ(callLines(*copied), calls);
    EXPECT_EQ(orderLines(*copied), orders);
    EXPECT_EQ(itemLines(*copied), items);
    EXPECT_EQ(auditLines(*copied), audit);
    EXPECT_EQ(viewerLines(*copied), views);
    EXPECT_EQ(StoreProbe(*copied).rows(u"SELECT Salesperson, Customer FROM Calls ORDER BY Id"_s), callTexts);
    // Nothing was written under another workstation's number.
    std::unique_ptr<Store> otherDesk = openPostgres(connection, 1);
    ASSERT_TRUE(otherDesk);
    EXPECT_TRUE(otherDesk->calls().allCalls().empty());
}

TEST_F(StoreCopyTest, ThePendingCallsAreSentFromTheCopyAsFromTheOriginal) {
    SourceStore source;
    ASSERT_NO_FATAL_FAILURE(fillOddStore(source.store()));
    ASSERT_TRUE(source.store().calls().setExtracted(0, 17, false).ok());
    const PendingGroup pending = source.store().calls().pendingGroup(CallCursor(), 10, nullptr);
    source.close();
    const QString connection = m_backends.newDatabase();
    ASSERT_TRUE(copyStoreToPostgres(source.path(), connection, 2).ok());
    std::unique_ptr<Store> copied = openPostgres(connection, 2);
    ASSERT_TRUE(copied);
    const PendingGroup fromCopy = copied->calls().pendingGroup(CallCursor(), 10, nullptr);
    ASSERT_EQ(fromCopy.calls.size(), 1U);
    EXPECT_EQ(fromCopy.calls.front().callNumber, 17);
    EXPECT_EQ(fromCopy.orders.size(), pending.orders.size());
    EXPECT_EQ(fromCopy.items.size(), pending.items.size());
    EXPECT_EQ(copied->calls().pendingCallCount(nullptr), 1);
}

// A target that already holds rows: refused and left as it was when they are this workstation's.
struct HeldRowsCase {
    const char* name;
    int heldBy; // the workstation whose rows the target holds
    bool auditOnly;
    bool refused;
};

using StoreCopyHeldRowsTest = OnPostgres<::testing::TestWithParam<HeldRowsCase>>;

TEST_P(StoreCopyHeldRowsTest, OnlyAStoreWithoutThisWorkstationsRowsIsCopiedInto) {
    const HeldRowsCase& row = GetParam();
    SourceStore source;
    ASSERT_NO_FATAL_FAILURE(fillOddStore(source.store()));
    source.close();
    const QString connection = m_backends.newDatabase();
    QStringList heldCalls;
    QStringList heldAudit;
    {
        std::unique_ptr<Store> target = openPostgres(connection, row.heldBy);
        ASSERT_TRUE(target);
        if (!row.auditOnly) {
            ASSERT_TRUE(
                target->calls().insertCall({.source = 0, .callNumber = 17, .callDnt = kMorning}).ok());
        }
        ASSERT_TRUE(
            target->audit().insertAudit({kMorning, kMorning, u"1"_s, u"Program started"_s, 1, u"F"_s}).ok());
        heldCalls = callLines(*target);
        heldAudit = auditLines(*target);
    }
    const StoreCopyOutcome outcome = copyStoreToPostgres(source.path(), connection, 3);
    EXPECT_EQ(outcome.failure, row.refused ? StoreCopyFailure::TargetNotEmpty : StoreCopyFailure::None)
        << outcome.message.toStdString();
    std::unique_ptr<Store> holder = openPostgres(connection, row.heldBy);
    ASSERT_TRUE(holder);
    EXPECT_EQ(callLines(*holder), heldCalls);
    EXPECT_EQ(auditLines(*holder), heldAudit);
    if (row.heldBy != 3) {
        std::unique_ptr<Store> copied = openPostgres(connection, 3);
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->calls().allCalls().size(), 3U);
    }
}

INSTANTIATE_TEST_SUITE_P(HeldRows, StoreCopyHeldRowsTest,
                         ::testing::Values(HeldRowsCase{"callsOfThisWorkstation", 3, false, true},
                                           HeldRowsCase{"auditEntriesOfThisWorkstation", 3, true, true},
                                           HeldRowsCase{"rowsOfAnotherWorkstation", 4, false, false}),
                         test::RowName());

// Copies that fail part-way: undone whole, so the target holds no row of the workstation afterwards.
struct UndoneCase {
    const char* name;
    const char* sourceSql; // run on the SQLite store before the copy
    const char* targetSql; // run on the PostgreSQL store before the copy
    StoreCopyFailure failure;
    const char* said;
};

using StoreCopyUndoneTest = OnPostgres<::testing::TestWithParam<UndoneCase>>;

TEST_P(StoreCopyUndoneTest, AFailedCopyLeavesNothingBehind) {
    const UndoneCase& row = GetParam();
    SourceStore source;
    ASSERT_NO_FATAL_FAILURE(fillOddStore(source.store()));
    if (*row.sourceSql) {
        ASSERT_TRUE(StoreProbe(source.store()).exec(QString::fromUtf8(row.sourceSql)).ok());
    }
    source.close();
    const QString connection = m_backends.newDatabase();
    {
        std::unique_ptr<Store> target = openPostgres(connection, 5);
        ASSERT_TRUE(target);
        if (*row.targetSql) {
            ASSERT_TRUE(StoreProbe(*target).exec(QString::fromUtf8(row.targetSql)).ok());
        }
    }
    const StoreCopyOutcome outcome = copyStoreToPostgres(source.path(), connection, 5);
    EXPECT_EQ(outcome.failure, row.failure) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(row.said))) << outcome.message.toStdString();
    std::unique_ptr<Store> target = openPostgres(connection, 5);
    ASSERT_TRUE(target);
    StoreProbe probe(*target);
    for (const char* table : {"Calls", "Orders", "OrderLineItems", "Audit"})
        EXPECT_EQ(probe.scalar(u"SELECT count(*) FROM %1"_s.arg(QString::fromLatin1(table))), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(
    Undone, StoreCopyUndoneTest,
    ::testing::Values(
        // Refused while the line items are read, after the calls and orders went to the server.
        UndoneCase{"aNumberTooLargeForTheServer", "UPDATE OrderLineItems SET Quantity = 5000000000", "",
                   StoreCopyFailure::CopyFailed, "OrderLineItems.Quantity of row 1 holds \"5000000000\""},
        UndoneCase{"aNumberWithAFraction", "UPDATE Audit SET Seq = 2.5 WHERE Seq = 2", "",
                   StoreCopyFailure::CopyFailed, "Audit.Seq of row 3"},
        // A trigger someone left on the server drops a row: the counts tell.
        UndoneCase{
            "aRowTheServerDropped", "",
            "CREATE FUNCTION drop_errors() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN IF NEW.Type = 'E' THEN RETURN NULL; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER drop_errors BEFORE INSERT ON Audit FOR EACH ROW EXECUTE FUNCTION drop_errors()",
            StoreCopyFailure::CountsDiffer, "Audit: 4 rows in the SQLite store, 3 taken by the server"},
        // The server refuses a row (a rule of the site's own).
        UndoneCase{"aRowTheServerRefused", "",
                   "ALTER TABLE Orders ADD CONSTRAINT one_line_route CHECK (strpos(Route, chr(10)) = 0)",
                   StoreCopyFailure::CopyFailed, "one_line_route"}),
    test::RowName());

// Refusals before anything is opened on the server, and what cannot be reached or read.
struct RefusalCase {
    const char* name;
    const char* connection; // %1: a database of the test server
    bool storeMissing;
    StoreCopyFailure failure;
    const char* said;
};

using StoreCopyRefusalTest = OnPostgres<::testing::TestWithParam<RefusalCase>>;

TEST_P(StoreCopyRefusalTest, NothingIsCopied) {
    const RefusalCase& row = GetParam();
    SourceStore source;
    ASSERT_NO_FATAL_FAILURE(fillOddStore(source.store()));
    source.close();
    const QString database = m_backends.newDatabase();
    const QString path = row.storeMissing ? source.path() + u".gone"_s : source.path();
    const StoreCopyOutcome outcome =
        copyStoreToPostgres(path, QString::fromUtf8(row.connection).arg(database), 1);
    EXPECT_EQ(outcome.failure, row.failure) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(row.said))) << outcome.message.toStdString();
    // The database was not even given the store's tables.
    pg::Connection admin;
    ASSERT_TRUE(admin.open(database).ok());
    pg::Rows tables;
    ASSERT_TRUE(admin
                    .query(u"SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"_s,
                           {}, &tables)
                    .ok());
    EXPECT_EQ(tables.values.at(0).at(0), u"0"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, StoreCopyRefusalTest,
    ::testing::Values(
        RefusalCase{"passwordKeyword", "%1 password=secret", false, StoreCopyFailure::Refused,
                    "holds a password"},
        RefusalCase{"passwordInAUri", "postgresql://vrq:secret@localhost/vrq", false,
                    StoreCopyFailure::Refused, "holds a password"},
        RefusalCase{"unreadableText", "%1 dbname", false, StoreCopyFailure::Refused, "not understood"},
        RefusalCase{"serverAway", "host=/nonexistent/socket/folder dbname=vrq connect_timeout=2", false,
                    StoreCopyFailure::Unreachable, "Database connection failed"},
        RefusalCase{"sqliteStoreMissing", "%1", true, StoreCopyFailure::SourceUnreadable,
                    "There is no call store"}),
    test::RowName());

} // namespace
} // namespace vrq
