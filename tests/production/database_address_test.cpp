// The database address as it may be shown: never with its password.

#include "production/database_address.h"

#include <gtest/gtest.h>

namespace kx::production {
namespace {

TEST(DatabaseAddress, SchemesAndPasswordsNeverShown) {
    EXPECT_TRUE(IsPostgresAddress("postgresql:///db?host=/run/pg"));
    EXPECT_TRUE(IsPostgresAddress("postgres://h/db"));
    EXPECT_FALSE(IsPostgresAddress("postgresq://h/db"));
    EXPECT_FALSE(IsPostgresAddress("host=h dbname=db"));  // libpq's other form is not taken

    EXPECT_EQ(AddressWithoutPassword("postgresql://line:p%40ss@db.local:5433/serials"),
              "postgresql://line:***@db.local:5433/serials");
    EXPECT_EQ(AddressWithoutPassword("postgres://h/db?user=u&password=x1&sslmode=require"),
              "postgres://h/db?user=u&password=***&sslmode=require");
    // An '@' in the path or query is no user part; a port is no password.
    EXPECT_EQ(AddressWithoutPassword("postgresql://h:5432/db?application_name=a@b"),
              "postgresql://h:5432/db?application_name=a@b");

    // What libpq or the server says about the address loses the password too, as typed
    // and decoded.
    const std::string address = "postgresql://line:p%40ss@h/db?password=other";
    EXPECT_EQ(WithoutPasswordOf(address, "invalid percent-encoded token: \"p%40ss\"; p@ss; other"),
              "invalid percent-encoded token: \"***\"; ***; ***");
}

}  // namespace
}  // namespace kx::production
