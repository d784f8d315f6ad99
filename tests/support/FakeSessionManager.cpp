/*
 * Plays the manager's side of XSMP inside the test's event loop. start() gives each listening
 * socket a notifier; a connection arriving there goes through accept(), which stores it and gives
 * it a notifier of its own, so that later data reaches process() and, through libSM, the static
 * callbacks. Those are plain C callbacks and find the running manager through g_current, which
 * therefore has to be set before a client can connect. A client's goodbye, an I/O error and
 * destruction end in closeIce(), which forgets a connection before closing it.
 */
#include "FakeSessionManager.h"

#include <QSocketNotifier>
#include <QtDebug>

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Part of libICE's transport layer: stops the listening on a transport before IceListenForConnections, so that
// the manager opens no TCP port.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

FakeSessionManager* g_current = nullptr;

Bool acceptLocalHost(char*)
{
    return True; // no authentication: the socket is local to the test
}

} // namespace

struct FakeSessionManager::Private
{
    // An entry passes through three stages: accept() creates it with ice only, newClient() fills
    // in sms once the client has set up the session protocol, and registerClient() sets
    // registered. Code that uses sms has to allow for the first stage.
    struct Client
    {
        SmsConn sms = nullptr;
        IceConn ice = nullptr;
        bool registered = false;
    };

    int listenCount = 0;
    IceListenObj* listenObjects = nullptr;
    std::vector<std::unique_ptr<QSocketNotifier>> listenNotifiers;
    std::vector<std::unique_ptr<QSocketNotifier>> connectionNotifiers;
    std::vector<Client> clients;

    Client* client(SmsConn sms)
    {
        for (Client& c : clients) {
            if (c.sms == sms)
                return &c;
        }
        return nullptr;
    }

    // Answers with a newly generated ID whatever previousId says, so a client that wants to resume
    // an earlier session is registered like a new one. Both strings are malloc'ed and are released
    // here; previousId is null for a client without an earlier session, which free() accepts.
    static Status registerClient(SmsConn sms, SmPointer, char* previousId)
    {
        char* id = SmsGenerateClientID(sms);
        const Status status = SmsRegisterClientReply(sms, id);
        std::free(id);
        std::free(previousId);
        if (Client* c = g_current->d->client(sms))
            c->registered = true;
        return status;
    }
    // Permission to interact is granted at once, without waiting for another client to finish its
    // own interaction.
    static void interactRequest(SmsConn sms, SmPointer, int)
    {
        ++g_current->m_interactionRequests;
        SmsInteract(sms);
    }
    static void interactDone(SmsConn, SmPointer, Bool) {}
    static void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
    static void saveYourselfPhase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }
    // Failed saves are counted in both totals: one success and one failure give savesDone() 2 and
    // failedSaves() 1.
    static void saveYourselfDone(SmsConn, SmPointer, Bool success)
    {
        ++g_current->m_savesDone;
        if (!success)
            ++g_current->m_failedSaves;
    }
    static void closeConnection(SmsConn sms, SmPointer, int count, char** reasons)
    {
        SmFreeReasons(count, reasons);
        g_current->d->drop(sms);
    }
    // The callback owns the array and the properties in it, so each property is freed after it has
    // been looked at and the array last. The restart hint is a single unsigned byte; the checks on
    // num_vals and length come before the read so that an empty value is not dereferenced.
    static void setProperties(SmsConn, SmPointer, int count, SmProp** properties)
    {
        for (int i = 0; i < count; ++i) {
            const SmProp* property = properties[i];
            if (std::strcmp(property->name, SmRestartStyleHint) == 0 && property->num_vals == 1 &&
                property->vals[0].length >= 1)
                g_current->m_restartHints.append(*static_cast<const unsigned char*>(property->vals[0].value));
            SmFreeProperty(properties[i]);
        }
        std::free(properties);
    }
    static void deleteProperties(SmsConn, SmPointer, int count, char** names)
    {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    }
    // Properties are not kept, so the reply is an empty list; a client waiting for the reply still
    // gets one.
    static void getProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

    // Called by libSM when a client sets up the session protocol on an accepted connection. The
    // mask has to name each callback that is filled in below, and a nonzero result accepts the
    // client.
    static Status newClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**)
    {
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
                SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
                SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
                SmsGetPropertiesProcMask;
        callbacks->register_client.callback = registerClient;
        callbacks->interact_request.callback = interactRequest;
        callbacks->interact_done.callback = interactDone;
        callbacks->save_yourself_request.callback = saveYourselfRequest;
        callbacks->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
        callbacks->save_yourself_done.callback = saveYourselfDone;
        callbacks->close_connection.callback = closeConnection;
        callbacks->set_properties.callback = setProperties;
        callbacks->delete_properties.callback = deleteProperties;
        callbacks->get_properties.callback = getProperties;
        // The ICE connection was accepted just before; the newest one belongs to this client.
        for (Client& c : g_current->d->clients) {
            if (!c.sms && c.ice == SmsGetIceConnection(sms)) {
                c.sms = sms;
                return 1;
            }
        }
        g_current->d->clients.push_back({sms, SmsGetIceConnection(sms), false});
        return 1;
    }

    // The ICE handshake is not finished when this returns: it goes on in process() as data
    // arrives, which is why the entry starts with a null sms.
    void accept(IceListenObj listenObject)
    {
        IceAcceptStatus status;
        IceConn ice = IceAcceptConnection(listenObject, &status);
        if (!ice || status != IceAcceptSuccess)
            return;
        clients.push_back({nullptr, ice, false});
        auto notifier = std::make_unique<QSocketNotifier>(IceConnectionNumber(ice), QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, g_current, [this, ice] { process(ice); });
        connectionNotifiers.push_back(std::move(notifier));
    }

    void process(IceConn ice)
    {
        if (IceProcessMessages(ice, nullptr, nullptr) == IceProcessMessagesIOError) {
            for (Client& c : clients) {
                // Return right after drop(): it erases from clients, which invalidates the
                // iteration.
                if (c.ice == ice && c.sms) {
                    drop(c.sms);
                    return;
                }
            }
            // The connection broke before the session protocol was set up, so there is no SmsConn
            // to clean up.
            closeIce(ice);
        }
    }

    void drop(SmsConn sms)
    {
        // Fetched first, because SmsCleanUp() frees sms.
        IceConn ice = SmsGetIceConnection(sms);
        SmsCleanUp(sms);
        closeIce(ice);
    }

    // The notifier goes before the connection, since it is found by its descriptor and must not
    // watch one that is already closed.
    void closeIce(IceConn ice)
    {
        const int fd = IceConnectionNumber(ice);
        for (auto it = connectionNotifiers.begin(); it != connectionNotifiers.end(); ++it) {
            if ((*it)->socket() == fd) {
                (*it)->setEnabled(false);
                // The notifier may be the one whose signal is running now.
                (*it).release()->deleteLater();
                connectionNotifiers.erase(it);
                break;
            }
        }
        std::erase_if(clients, [ice](const Client& c) { return c.ice == ice; });
        // Without this, IceCloseConnection() could start negotiating with the peer and leave the
        // connection open until an answer came.
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }
};

FakeSessionManager::FakeSessionManager() : d(std::make_unique<Private>())
{}

FakeSessionManager::~FakeSessionManager()
{
    // Both calls erase the entry they are given, so the front is taken anew each time and the loop
    // ends.
    while (!d->clients.empty()) {
        Private::Client& c = d->clients.front();
        if (c.sms)
            d->drop(c.sms);
        else
            d->closeIce(c.ice);
    }
    // The notifiers stop watching before IceFreeListenObjs() closes their sockets.
    d->listenNotifiers.clear();
    if (d->listenObjects)
        IceFreeListenObjs(d->listenCount, d->listenObjects);
    // An object whose start() was refused must not clear the pointer of the one that is running.
    if (g_current == this)
        g_current = nullptr;
}

bool FakeSessionManager::start()
{
    if (g_current) {
        qWarning("FakeSessionManager: another one is running");
        return false;
    }
    // Stays set until destruction, even when a later step fails, so a second start() on the same
    // object is refused too.
    g_current = this;
    // The protocol is registered once per process.
    static bool initialised = false;
    char error[256] = {};
    if (!initialised) {
        if (!SmsInitialize("Quorvelle tests", "1.0", Private::newClient, nullptr, acceptLocalHost, sizeof error,
                           error)) {
            qWarning("FakeSessionManager: %s", error);
            return false;
        }
        initialised = true;
    }
    _IceTransNoListen("tcp");
    if (!IceListenForConnections(&d->listenCount, &d->listenObjects, sizeof error, error)) {
        qWarning("FakeSessionManager: %s", error);
        return false;
    }
    QStringList localIds;
    for (int i = 0; i < d->listenCount; ++i) {
        IceListenObj listenObject = d->listenObjects[i];
        // Lets in clients that present no authentication data, which libICE would otherwise turn
        // away.
        IceSetHostBasedAuthProc(listenObject, acceptLocalHost);
        char* id = IceGetListenConnectionString(listenObject);
        const QString networkId = QString::fromLocal8Bit(id);
        std::free(id);
        if (networkId.startsWith(QLatin1String("local/")) || networkId.startsWith(QLatin1String("unix/")))
            localIds.append(networkId);
        auto notifier =
            std::make_unique<QSocketNotifier>(IceGetListenConnectionNumber(listenObject), QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [this, listenObject] { d->accept(listenObject); });
        d->listenNotifiers.push_back(std::move(notifier));
    }
    // SESSION_MANAGER takes a comma-separated list of network IDs, from which a client uses one it
    // can reach.
    m_address = localIds.join(QLatin1Char(','));
    if (m_address.isEmpty())
        qWarning("FakeSessionManager: no local transport");
    return !m_address.isEmpty();
}

int FakeSessionManager::clientCount() const
{
    int count = 0;
    for (const Private::Client& c : d->clients)
        count += c.registered ? 1 : 0;
    return count;
}

void FakeSessionManager::endSession()
{
    for (const Private::Client& c : d->clients) {
        // Unregistered entries are skipped because their sms may still be null. This only sends
        // the request; the answers arrive later through the event loop.
        if (c.registered)
            SmsSaveYourself(c.sms, SmSaveBoth, True, SmInteractStyleAny, False);
    }
}

void FakeSessionManager::die()
{
    for (const Private::Client& c : d->clients) {
        if (c.registered)
            SmsDie(c.sms);
    }
}
