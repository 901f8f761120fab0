'''A UDisks2 stand-in for the eject tests (python-dbusmock template).

Parameters (JSON):
  log     file that gets one line per call: "METHOD OBJECT-NAME"
  drives  [{"name", "sibling", "ejectable", "poweroff", "refuse" (optional: Eject fails)}]
  blocks  [{"name", "drive", "mount" (or null), "busy" (optional)}]
'''

import dbus
import dbusmock.mockobject

SYSTEM_BUS = True
BUS_NAME = 'org.freedesktop.UDisks2'
MAIN_OBJ = '/org/freedesktop/UDisks2'
IS_OBJECT_MANAGER = True

DRIVE_IFACE = 'org.freedesktop.UDisks2.Drive'
BLOCK_IFACE = 'org.freedesktop.UDisks2.Block'
FS_IFACE = 'org.freedesktop.UDisks2.Filesystem'


def recorder(log, method, name, extra=''):
    return 'open(%r, "a").write(%r)\n' % (log, '%s %s\n' % (method, name)) + extra


def mount_points(mount):
    if not mount:
        return dbus.Array([], signature='ay')
    raw = mount.encode() + b'\0'
    return dbus.Array([dbus.Array([dbus.Byte(b) for b in raw], signature='y')], signature='ay')


def load(mock, parameters):
    log = parameters['log']
    for d in parameters.get('drives', []):
        path = MAIN_OBJ + '/drives/' + d['name']
        refuse = ''
        if d.get('refuse'):
            refuse = ('raise dbus.exceptions.DBusException(%r, name="org.freedesktop.UDisks2.Error.Failed")\n'
                      % ('Error ejecting /dev/%s: the drive refused' % d['name']))
        mock.AddObject(path, DRIVE_IFACE, {
            'Ejectable': dbus.Boolean(d.get('ejectable', True)),
            'CanPowerOff': dbus.Boolean(d.get('poweroff', True)),
            'SiblingId': dbus.String(d.get('sibling', '')),
            'Removable': dbus.Boolean(True),
        }, [
            ('Eject', 'a{sv}', '', recorder(log, 'Eject', d['name'], refuse)),
            ('PowerOff', 'a{sv}', '', recorder(log, 'PowerOff', d['name'])),
        ])
    for b in parameters.get('blocks', []):
        path = MAIN_OBJ + '/block_devices/' + b['name']
        drive = MAIN_OBJ + '/drives/' + b['drive'] if b.get('drive') else '/'
        mock.AddObject(path, BLOCK_IFACE, {
            'Device': dbus.Array([dbus.Byte(c) for c in ('/dev/' + b['name']).encode() + b'\0'], signature='y'),
            'Drive': dbus.ObjectPath(drive),
        }, [])
        busy = ''
        if b.get('busy'):
            busy = ('raise dbus.exceptions.DBusException(%r, name="org.freedesktop.UDisks2.Error.DeviceBusy")\n'
                    % ('Error unmounting /dev/%s: target is busy' % b['name']))
        if 'mount' in b:
            fs_obj = dbusmock.mockobject.objects[path]
            fs_obj.AddProperties(FS_IFACE, {'MountPoints': mount_points(b['mount'])})
            fs_obj.AddMethods(FS_IFACE, [
                ('Unmount', 'a{sv}', '', recorder(log, 'Unmount', b['name'], busy)),
                ('Mount', 'a{sv}', 's', recorder(log, 'Mount', b['name'], 'ret = %r\n' % (b['mount'] or ''))),
            ])
