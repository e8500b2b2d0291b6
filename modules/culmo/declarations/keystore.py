"""The key store: keys go into caller buffers, with their capacity and the
written or needed length passed through the unsigned int pointers."""

FUNCTIONS = """
void *keystore_create(const char *, unsigned int);
void keystore_destroy(void *);
KeyStoreStatus keystore_create_user_key(void *, char *, unsigned int *);
KeyStoreStatus keystore_retrieve_database_key(void *, char *, unsigned int *);
KeyStoreStatus keystore_retrieve_user_key(void *, char *, unsigned int *, unsigned int *);
"""
